/*
 * Turns elapsed time into food: UpdateStats derives the interval and capacity from the unlock
 * level, and Update counts frame time toward that interval, then takes an item from the pool under
 * foodKey and puts it on the pile. The pile's own count limits production, so a full machine goes
 * on once food is taken away.
 */
#include "game/stations/FoodMachine.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/PoolManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(FoodMachine);

std::string FoodMachine::ComponentName() const {
    return std::string(engine::ComponentRegistry::NameOf(*this));
}

void FoodMachine::DeclareFields(engine::FieldVisitor& fields) {
    Unlockable::DeclareFields(fields);
    fields.Field("baseInterval", baseInterval);
    fields.Field("baseCapacity", baseCapacity);
    fields.Field("foodPile", foodPile);
    fields.Field("foodKey", foodKey);
}

void FoodMachine::Validate(engine::ValidationContext& context) const {
    Unlockable::Validate(context);
    // The negated comparison also rejects NaN, which "baseInterval <= 0" would let through.
    if (!(baseInterval > 0.0f)) {
        context.Error("baseInterval", "must be above 0 seconds");
    }
    if (baseCapacity < 0) {
        context.Error("baseCapacity", "must be 0 or more items");
    }
    // A field that already has an error gets no second message from the checks below.
    if (context.HasError("foodPile")) {
        return;
    }
    const ObjectPile* pile = foodPile.Get();
    if (pile == nullptr) {
        context.Error("foodPile", "name the ObjectPile this machine fills");
    } else if (pile->GetStackType() != StackType::Food) {
        context.Error("foodPile", "the pile a machine fills must have \"stackType\": \"Food\"");
    }
}

void FoodMachine::UpdateStats() {
    // With the default fields, level 2 gives 2 * 6 = 12 items and 1.5 / 2 = 0.75 seconds. At level
    // 0 the interval is a division by zero, but Update returns before reading it.
    productionCapacity = unlockLevel * baseCapacity;
    productionInterval = baseInterval / static_cast<float>(unlockLevel);
}

void FoodMachine::Update() {
    ObjectPile* pile = foodPile.Get();
    // This comes before the timer, so progress toward the next item is kept while the pile is
    // full. A baseCapacity of 0 makes the capacity 0 at every level, and nothing is produced.
    if (unlockLevel < 1 || pile == nullptr || pile->Count() >= productionCapacity) {
        return;
    }
    productionTimer += engine::Time::DeltaTime();
    if (productionTimer < productionInterval) {
        return;
    }
    productionTimer = 0.0f;
    PoolManager* pool = PoolManager::Instance();
    // No pool, or a pool without this machine's key (it says so itself): the machine tries again
    // next interval rather than every frame.
    if (pool == nullptr) {
        if (!warnedNoPool) {
            engine::Log::Warning(ComponentName() + " on " + Owner().Path() +
                                 " has no pool to take food from: add a PoolManager with a '" +
                                 foodKey + "' pool to the scene.");
            warnedNoPool = true;
        }
        return;
    }
    if (engine::SceneObject* food = pool->SpawnObject(foodKey)) {
        pile->AddObject(*food);
    }
}

}  // namespace game
