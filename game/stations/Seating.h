// A table the player buys: the counter sends each served customer to one of its seats, the
// customers put their food on the table top and the table eats as one group once every seat is
// taken and everyone is ready. Each item eaten may leave a tip on its money pile and becomes
// a piece of trash; the table takes new guests only once its trash is cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/core/PoolUser.h"
#include "game/stations/Unlockable.h"

namespace engine {
class Transform;
}

namespace game {

class CustomerController;
class MoneyPile;
class ObjectPile;

class Seating : public Unlockable, public PoolUser {
public:
    // Pool key of what an eaten item leaves behind.
    static constexpr const char* TrashKey = "Trash";

    // Designer fields
    float baseEatTime = 5.0f;              // seconds per seat at level 1 [>= 0]
    float baseTipChance = 0.4f;            // chance of a tip per eaten item at level 1 [0, 1]
    std::vector<engine::ObjectRef> seats;  // filled in list order; each one below the table
    engine::ObjectRef tableTop;            // where the first food item is put
    engine::Ref<ObjectPile> trashPile;     // the table's Trash pile
    engine::Ref<MoneyPile> tipMoneyPile;   // where tips appear, one note per unit

    // No trash, and some but not all seats taken. A table without seats is never part-filled.
    bool IsSemiFull() const;
    // No trash and no customer. A table without seats is never empty: it takes no one.
    bool IsEmpty() const;

    // Records `customer` at the next free seat and returns that seat; starts the meal once
    // every seat is taken. nullptr, recording nothing, when no seat is left.
    engine::Transform* Occupy(CustomerController& customer);
    // Puts one food item on the table top's pile; the table keeps it for the meal.
    void AddFoodOnTable(engine::SceneObject& food);

    // Derived from the level and the Profit upgrade
    float EatTime() const { return eatTime; }  // seconds for the whole meal
    float TipChance() const { return tipChance; }
    int32_t TipLevel() const { return tipLevel; }
    int CustomerCount() const { return static_cast<int>(customers.size()); }
    int FoodCount() const { return static_cast<int>(foods.size()); }

    void PoolKeys(std::vector<std::string>& keys) const override { keys.emplace_back(TrashKey); }
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void OnDestroy() override;

protected:
    void UpdateStats() override;

private:
    engine::Routine BeginEating();
    void LeaveTip();
    int TrashCount() const;
    bool EveryoneReady() const;
    // The food back to the pool, or kept out of sight when the scene has none.
    static void ReturnFood(engine::SceneObject& food);

    std::vector<engine::Ref<CustomerController>> customers;  // seating order
    std::vector<engine::ObjectRef> foods;                    // last in, first eaten
    float foodStackOffset = 0.0f;                            // world units per food item
    float eatTime = 0.0f;
    float tipChance = 0.0f;
    int32_t tipLevel = 0;
    bool warnedFull = false;  // said once, not on every refused seat
};

}  // namespace game
