/*
 * Moves food through the table in timed steps: HandlePacking takes an item off the food stack and
 * throws it at a box slot, LandInBox counts it when the throw ends, and FinishPacking trades the
 * full box for a pooled package that jumps to the pile. The steps are joined by a tween callback
 * and a coroutine and span many frames, so they hold objects by Ref and look them up again after
 * waiting. If no package can be had, GiveBackFood returns the item and sets packingStopped, which
 * keeps HandlePacking from throwing more.
 */
#include "game/stations/PackingTable.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(PackingTable);

namespace {
constexpr float JumpPower = 5.0f;
constexpr float FoodJumpSeconds = 0.3f;
constexpr float CloseSeconds = 0.1f;  // the item rests in the box before it closes
constexpr float PackageJumpSeconds = 0.5f;
constexpr int32_t StackPerLevel = 5;  // room on the pile and the stack per level
}  // namespace

void PackingTable::DeclareFields(engine::FieldVisitor& fields) {
    Workstation::DeclareFields(fields);
    fields.Field("baseInterval", baseInterval);
    fields.Field("baseStack", baseStack);
    fields.Field("packageBox", packageBox);
    fields.Field("foodStack", foodStack);
    fields.Field("packagePile", packagePile);
}

void PackingTable::Validate(engine::ValidationContext& context) const {
    Workstation::Validate(context);
    // NaN fails this test too, so it is reported like 0 or a negative value.
    if (!(baseInterval > 0.0f)) {
        context.Error("baseInterval",
                      "must be above 0 seconds, got " + std::to_string(baseInterval));
    }
    if (baseStack < 0) {
        context.Error("baseStack", "must be 0 or more items, got " + std::to_string(baseStack));
    }
    context.Require("workingSpot", workingSpot.Get() != nullptr,
                    "name the WorkingSpot the player stands on to pack");
    if (!context.HasError("packageBox")) {
        const engine::SceneObject* box = packageBox.Get();
        if (box == nullptr) {
            // Children beyond the quota are allowed; with a quota of 1, a single child is enough.
            context.Error("packageBox", "name the open box on the table the food is thrown into");
        } else if (box->ChildCount() < static_cast<size_t>(MaxFoodInPackage)) {
            context.Error("packageBox", "'" + box->Path() +
                                            "' has no slot for the food: give it a child (an "
                                            "item model, hidden) for each item of a package");
        }
    }
    if (!context.HasError("foodStack")) {
        const ObjectStack* stack = foodStack.Get();
        if (stack == nullptr) {
            context.Error("foodStack", "name the ObjectStack the table packs food from");
        } else if (stack->GetStackType() != StackType::Food) {
            context.Error("foodStack", "'" + stack->Owner().Path() +
                                           "' must hold food: give it \"stackType\": \"Food\"");
        }
    }
    if (!context.HasError("packagePile")) {
        const ObjectPile* pile = packagePile.Get();
        if (pile == nullptr) {
            context.Error("packagePile", "name the ObjectPile the finished packages are put on");
        } else if (pile->GetStackType() != StackType::Package) {
            context.Error("packagePile",
                          "'" + pile->Owner().Path() +
                              "' must hold packages: give it \"stackType\": \"Package\"");
        }
    }
}

void PackingTable::UpdateStats() {
    // With the default fields, level 1 gives 1.5 seconds and 30 + 5 * 1 = 35 items; level 3 gives
    // 0.5 seconds and 30 + 5 * 3 = 45.
    packingInterval = baseInterval / static_cast<float>(unlockLevel);
    packingCapacity = baseStack + StackPerLevel * unlockLevel;
    // The stack enforces its own limit through MaxStack, so it has to be told again whenever the
    // level changes the capacity.
    if (ObjectStack* stack = foodStack.Get()) {
        stack->MaxStack = packingCapacity;
    }
}

void PackingTable::Update() {
    // Below level 1 the timer stands still, and the interval, a division by zero at level 0, is
    // not used.
    if (unlockLevel < 1) {
        return;
    }
    HandlePacking();
}

void PackingTable::HandlePacking() {
    packingTimer += engine::Time::DeltaTime();
    if (packingTimer < packingInterval) {
        return;
    }
    // A full pile holds the timer past the interval, so the first package taken away lets
    // the next item go in the very next frame. No pile at all (content names one) is full.
    const ObjectPile* pile = packagePile.Get();
    if (pile == nullptr || pile->Count() >= packingCapacity) {
        return;
    }
    packingTimer = 0.0f;  // a tick, whether or not anything is packed
    ObjectStack* stack = foodStack.Get();
    // An idle tick has already reset the timer: with an interval of 1.5 seconds, a worker who
    // arrives 0.1 seconds after it waits the other 1.4 for the first throw.
    if (packingStopped || !hasWorker() || stack == nullptr || stack->Count() == 0) {
        return;
    }
    engine::SceneObject* food = stack->RemoveFromStack();
    if (food == nullptr) {
        return;
    }
    // The throw outlasts this call, so the callback gets Refs: the table or the item may be gone
    // by the time it lands.
    const engine::ObjectRef item(food);
    const engine::Ref<PackingTable> self(this);
    // packingProgress is the number of items already landed, which is also the index of the next
    // free slot: with 0 in the box, the throw aims at child 0.
    engine::Tweens::Jump(*food, SlotPosition(packingProgress), JumpPower, 1, FoodJumpSeconds)
        .OnComplete([self, item] {
            if (PackingTable* table = self.Get()) {
                table->LandInBox(item);
            }
        });
}

void PackingTable::LandInBox(engine::ObjectRef food) {
    // The landing counts even if the item itself was removed in flight, since the count does not
    // depend on the lookup below.
    packingProgress += 1;
    // The box's slot shows the item from now on; the item itself stays ours, hidden, until
    // the package it makes is out of the pool.
    if (engine::SceneObject* item = food.Get()) {
        item->SetActive(false);
    }
    if (engine::SceneObject* box = packageBox.Get()) {
        // The count was raised above, so the first item has progress 1 and shows slot 0. A box
        // with too few children just shows nothing for the item.
        const size_t slot = static_cast<size_t>(packingProgress - 1);
        if (slot < box->ChildCount()) {
            box->GetChild(slot).SetActive(true);
        }
    }
    if (packingProgress == MaxFoodInPackage) {
        // Reset before the routine starts, so the count for the next package does not depend on
        // when this one finishes.
        packingProgress = 0;
        StartRoutine(FinishPacking(food));
    }
}

// The Ref is taken by value because a coroutine keeps its own copy of such a parameter across its
// waits, where a reference could dangle.
engine::Routine PackingTable::FinishPacking(engine::ObjectRef food) {
    co_await engine::WaitForSeconds(CloseSeconds);
    ShowBox(false);
    PoolManager* pool = PoolManager::Instance();
    engine::SceneObject* package = pool != nullptr ? pool->SpawnObject(PackageKey) : nullptr;
    // Nothing has been given up at this point: the food is only hidden, so it can still go back.
    // The box must be reopened here because this path skips the end of the routine.
    if (package == nullptr) {
        if (engine::SceneObject* item = food.Get()) {
            GiveBackFood(*item);
        }
        ShowBox(true);
        co_return;
    }
    // A package in hand means the pool was found, so pool needs no further null check.
    if (engine::SceneObject* item = food.Get()) {
        pool->ReturnObject(*item);
    }
    const engine::SceneObject* box = packageBox.Get();
    package->GetTransform().SetPosition(box != nullptr ? box->GetTransform().Position()
                                                       : GetTransform().Position());
    const engine::ObjectRef made(package);
    // The top of the pile is read once, before the jump, and stays the target for the whole
    // flight.
    ObjectPile* pile = packagePile.Get();
    const engine::Vector3 peak = pile != nullptr ? pile->PeakPoint() : GetTransform().Position();
    co_await engine::WaitFor(
        engine::Tweens::Jump(*package, peak, JumpPower, 1, PackageJumpSeconds));
    // Half a second has gone by, so both the pile and the package are looked up afresh instead of
    // reusing the pointers from before the wait.
    pile = packagePile.Get();
    if (engine::SceneObject* landed = made.Get(); landed != nullptr && pile != nullptr) {
        pile->AddObject(*landed);
    }
    ShowBox(true);
}

void PackingTable::GiveBackFood(engine::SceneObject& food) {
    // Items still in flight when packing stops come through here as well; the flag keeps the error
    // from being logged for each of them.
    if (!packingStopped) {
        engine::Log::Error("PackingTable on " + Owner().Path() + ": the pool handed out no \"" +
                           PackageKey +
                           "\"; packing stops and the food stays on the stack. Add a \"" +
                           PackageKey + "\" pool to the scene's PoolManager.");
        packingStopped = true;
    }
    // LandInBox hid the item, so it has to be made visible again for the stack.
    food.SetActive(true);
    if (ObjectStack* stack = foodStack.Get()) {
        stack->AddToStack(food);
    }
}

engine::Vector3 PackingTable::SlotPosition(int32_t index) const {
    const engine::SceneObject* box = packageBox.Get();
    if (box == nullptr) {
        return GetTransform().Position();
    }
    // Content gives the box a slot per item; a box built without one takes the item itself.
    const size_t slot = static_cast<size_t>(index);
    if (slot < box->ChildCount()) {
        return box->GetChild(slot).GetTransform().Position();
    }
    return box->GetTransform().Position();
}

void PackingTable::ShowBox(bool shown) const {
    engine::SceneObject* box = packageBox.Get();
    if (box == nullptr) {
        return;
    }
    box->SetActive(shown);
    // Closing also clears the slots, so the box is empty when it reappears. Opening leaves them
    // alone, as LandInBox turns them on one by one.
    if (!shown) {
        for (size_t slot = 0; slot < box->ChildCount(); ++slot) {
            box->GetChild(slot).SetActive(false);
        }
    }
}

}  // namespace game
