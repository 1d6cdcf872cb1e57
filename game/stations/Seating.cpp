/*
 * Runs a table as a cycle of seating, one shared meal and clearing up. Occupy fills the seats in
 * list order and starts BeginEating when the last one is taken, while AddFoodOnTable stacks the
 * food that the meal later takes off from the top. Each item eaten may leave a tip and adds to the
 * trash count; the guests are dismissed only after the trash is laid out. The customer list and
 * the trash count together gate new arrivals, so IsSemiFull and IsEmpty both stay false through a
 * meal. UpdateStats sets the meal time and tip figures from the table's level and the Profit
 * upgrade.
 */
#include "game/stations/Seating.h"

#include <algorithm>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Seating);

namespace {
constexpr float TipChancePerLevel = 0.1f;
constexpr float EatTimeCutPerLevel = 1.0f;  // seconds per seat
constexpr float MinTriggerPause = 0.1f;     // seconds between two tablemates starting to eat
constexpr float MaxTriggerPause = 0.3f;
constexpr float TrashInterval = 0.05f;  // seconds between two pieces of trash
constexpr float LeavePauseStep = 0.5f;  // seconds; 1 to 3 steps between two leaving guests
constexpr int32_t MinTip = 2;           // money units
constexpr int32_t TipSpread = 4;        // the largest tip is the Profit level plus this
}  // namespace

void Seating::DeclareFields(engine::FieldVisitor& fields) {
    Unlockable::DeclareFields(fields);
    fields.Field("baseEatTime", baseEatTime);
    fields.Field("baseTipChance", baseTipChance);
    fields.Field("seats", seats);
    fields.Field("tableTop", tableTop);
    fields.Field("trashPile", trashPile);
    fields.Field("tipMoneyPile", tipMoneyPile);
}

void Seating::Validate(engine::ValidationContext& context) const {
    Unlockable::Validate(context);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // reported too; the chance check below works the same way.
    if (!(baseEatTime >= 0.0f)) {
        context.Error("baseEatTime", "a meal lasts 0 seconds or more per seat, got " +
                                         std::to_string(baseEatTime));
    }
    if (!(baseTipChance >= 0.0f && baseTipChance <= 1.0f)) {
        context.Error("baseTipChance",
                      "a chance lies from 0 to 1, got " + std::to_string(baseTipChance));
    }
    // A list that already has an error of its own is not checked again, so one mistake does not
    // produce a second, misleading message.
    if (!context.HasError("seats")) {
        if (seats.empty()) {
            context.Error("seats", "a table seats someone: name at least one seat (a child)");
        }
        for (size_t index = 0; index < seats.size(); ++index) {
            const std::string field = "seats[" + std::to_string(index) + "]";
            const engine::SceneObject* seat = seats[index].Get();
            // An entry that already has an error, or that resolves to no object, has no parent
            // chain to check.
            if (context.HasError(field) || seat == nullptr) {
                continue;
            }
            // A customer finds its table from the seat upward: a seat elsewhere would hand
            // its food to another table, or to none.
            if (seat->GetComponentInParent<Seating>() != this) {
                context.Error(field, "the seat '" + seat->Path() +
                                         "' lies outside this table: make it a child of '" +
                                         Owner().Path() + "'");
            }
        }
    }
    context.Require("tableTop", tableTop.Get() != nullptr,
                    "name the point the customers put their food on");
    if (!context.HasError("trashPile")) {
        const ObjectPile* pile = trashPile.Get();
        if (pile == nullptr) {
            context.Error("trashPile", "name the ObjectPile the table's trash is left on");
        } else if (pile->GetStackType() != StackType::Trash) {
            context.Error("trashPile", "'" + pile->Owner().Path() +
                                           "' must hold trash: give it \"stackType\": \"Trash\"");
        }
    }
    context.Require("tipMoneyPile", tipMoneyPile.Get() != nullptr,
                    "name the MoneyPile the tips are laid on");
}

// The food spacing is copied once here, so a later change of the manager's foodOffset does not
// reach this table.
void Seating::Start() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        foodStackOffset = manager->foodOffset;
        // A Profit level bought while the table is open tips from the next item on.
        manager->OnUpgrade.Subscribe(*this, [this] {
            // At level 0 the formulas in UpdateStats would count minus one step, so a table not
            // yet bought ignores the upgrade; Unlock computes its numbers when it is bought.
            if (unlockLevel > 0) {
                UpdateStats();
            }
        });
    }
}

// The subscribed lambda holds a plain this pointer, so the subscription has to end with the table.
void Seating::OnDestroy() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Unsubscribe(*this);
    }
}

void Seating::UpdateStats() {
    const float steps = static_cast<float>(unlockLevel - 1);
    tipChance = baseTipChance + steps * TipChancePerLevel;
    eatTime = (baseEatTime - steps * EatTimeCutPerLevel) * static_cast<float>(seats.size());
    const RestaurantManager* manager = RestaurantManager::Instance();
    tipLevel = manager != nullptr ? manager->GetUpgradeLevel(Upgrade::Profit) : 0;
}

// ---- Seat search ----------------------------------------------------------------------------

int Seating::TrashCount() const {
    const ObjectPile* pile = trashPile.Get();
    return pile != nullptr ? pile->Count() : 0;
}

bool Seating::IsSemiFull() const {
    // The strict comparison leaves out a full table, which is either waiting for its meal, eating
    // or seeing its guests off.
    return TrashCount() == 0 && !customers.empty() && customers.size() < seats.size();
}

bool Seating::IsEmpty() const {
    return TrashCount() == 0 && customers.empty() && !seats.empty();
}

engine::Transform* Seating::Occupy(CustomerController& customer) {
    // Customers are only appended, and removed all at once after the meal, so their number is also
    // the index of the next free seat.
    const size_t index = customers.size();
    engine::SceneObject* seat = index < seats.size() ? seats[index].Get() : nullptr;
    if (seat == nullptr) {
        // The counter asks IsSemiFull or IsEmpty first; a caller that did not, or a seat gone
        // from the scene, must not leave a customer recorded without a place.
        if (!warnedFull) {
            engine::Log::Warning("Seating on " + Owner().Path() + ": no seat " +
                                 std::to_string(index) + " of " + std::to_string(seats.size()) +
                                 " for another customer; it stays unseated.");
            warnedFull = true;
        }
        return nullptr;
    }
    customers.emplace_back(&customer);
    // Only the call that fills the last seat gets here with a full list. Any later call is refused
    // above until the meal clears the list, so two meals do not run side by side.
    if (customers.size() >= seats.size()) {
        StartRoutine(BeginEating());
    }
    return &seat->GetTransform();
}

void Seating::AddFoodOnTable(engine::SceneObject& food) {
    foods.emplace_back(&food);
    // A tween still moving the item, such as its flight to the table, would carry on after the
    // placement below and pull it off the stack.
    engine::Tweens::Kill(food);
    // Without a table top the food is stacked at the table's own position.
    const engine::SceneObject* top = tableTop.Get();
    const engine::Vector3 base =
        top != nullptr ? top->GetTransform().Position() : GetTransform().Position();
    // The item is already in the list, hence the minus one: the first lies at the base, the third
    // two offsets above it.
    const float height = foodStackOffset * static_cast<float>(foods.size() - 1);
    food.GetTransform().SetPosition(base + engine::Vector3(0.0f, height, 0.0f));
    food.GetTransform().SetRotation(engine::Quat::Identity());
}

// ---- The meal -------------------------------------------------------------------------------

bool Seating::EveryoneReady() const {
    // A guest removed from the scene while seated holds up no one.
    return std::all_of(customers.begin(), customers.end(),
                       [](const engine::Ref<CustomerController>& entry) {
                           const CustomerController* customer = entry.Get();
                           return customer == nullptr || customer->ReadyToEat();
                       });
}

engine::Routine Seating::BeginEating() {
    // Being seated is not enough: the meal holds until each guest still in the scene reports
    // ReadyToEat.
    co_await engine::WaitUntil([this] { return EveryoneReady(); });
    engine::Random& random = engine::Random::Shared();
    // Each reference is resolved anew after a pause, because a guest can leave the scene while the
    // routine is suspended. The pause is random so that tablemates do not start in unison.
    for (size_t index = 0; index < customers.size(); ++index) {
        if (CustomerController* customer = customers[index].Get()) {
            customer->TriggerEat();
        }
        co_await engine::WaitForSeconds(random.Range(MinTriggerPause, MaxTriggerPause));
    }
    // Guests who brought nothing still sit the meal out, but leave nothing behind. From level
    // 6 the meal time is 0 or less: no pause, one item a frame.
    const float pause =
        std::max(eatTime, 0.0f) / static_cast<float>(std::max<size_t>(foods.size(), 1));
    // With no food the divisor above is 1, so this single wait lasts the whole meal. With 20
    // seconds and 4 items the loop below waits 5 seconds before each item instead.
    if (foods.empty()) {
        co_await engine::WaitForSeconds(pause);
    }
    int eaten = 0;
    while (!foods.empty()) {
        co_await engine::WaitForSeconds(pause);
        // The entry leaves the list before the object is resolved, so an item that has vanished
        // from the scene cannot stall the loop. It still counts as eaten, with its chance of a tip
        // and its piece of trash.
        const engine::ObjectRef top = foods.back();
        foods.pop_back();
        if (engine::SceneObject* food = top.Get()) {
            ReturnFood(*food);
        }
        eaten += 1;
        LeaveTip();
    }
    PoolManager* pool = PoolManager::Instance();
    // One piece is laid down per item eaten. Without a pool nothing is spawned, yet the loop still
    // runs through its intervals.
    for (; eaten > 0; --eaten) {
        engine::SceneObject* trash = pool != nullptr ? pool->SpawnObject(TrashKey) : nullptr;
        ObjectPile* pile = trashPile.Get();
        if (trash != nullptr && pile != nullptr) {
            pile->AddObject(*trash);
        } else if (trash != nullptr) {
            // With no pile to take it, a spawned piece goes straight back rather than lying loose
            // in the scene.
            pool->ReturnObject(*trash);
        }
        co_await engine::WaitForSeconds(TrashInterval);
    }
    // Guests get up in seating order, with 0.5 to 1.5 seconds after each.
    for (size_t index = 0; index < customers.size(); ++index) {
        if (CustomerController* customer = customers[index].Get()) {
            customer->FinishEating();
        }
        co_await engine::WaitForSeconds(LeavePauseStep * static_cast<float>(random.Range(1, 3)));
    }
    // Cleared only after the last guest's pause. Clearing earlier would let IsEmpty offer the
    // seats while guests are still getting up, as soon as the trash was gone.
    customers.clear();
}

// Called once per eaten item, so a table with more food has more chances of a tip.
void Seating::LeaveTip() {
    if (!(engine::Random::Shared().Value() < tipChance)) {
        return;
    }
    // At Profit level 0 the tip is 2 to 4 units, at level 3 it is 2 to 7.
    const int32_t tip = engine::Random::Shared().Range(MinTip, tipLevel + TipSpread);
    if (MoneyPile* pile = tipMoneyPile.Get()) {
        for (int32_t unit = 0; unit < tip; ++unit) {
            pile->AddMoney();
        }
        return;
    }
    // Content checks name the pile; a table built in code without one still tips, straight
    // into the balance.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->AdjustMoney(tip);
    }
}

void Seating::ReturnFood(engine::SceneObject& food) {
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->ReturnObject(food);
    } else {
        food.SetActive(false);
    }
}

}  // namespace game
