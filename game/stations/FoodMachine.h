// A purchasable station that makes food into its own pile, one item per interval, until the
// pile holds its capacity. Each further purchase of the machine multiplies the capacity and
// divides the interval by the level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/core/PoolUser.h"
#include "game/stations/Unlockable.h"

namespace game {

class ObjectPile;

class FoodMachine : public Unlockable, public PoolUser {
public:
    // Designer fields
    std::string foodKey = "Food";      // pool key of what it makes: the item's looks; every
                                       // machine's items are food on the piles and stacks
    float baseInterval = 1.5f;         // seconds per item at level 1 [> 0]
    int32_t baseCapacity = 6;          // items the pile holds per level [>= 0]
    engine::Ref<ObjectPile> foodPile;  // the pile it fills; a Food pile

    // Derived by UpdateStats from the level
    float ProductionInterval() const { return productionInterval; }  // seconds
    int32_t ProductionCapacity() const { return productionCapacity; }
    float ProductionTimer() const { return productionTimer; }  // seconds toward the next item

    void PoolKeys(std::vector<std::string>& keys) const override { keys.push_back(foodKey); }
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    // Production: a full pile holds the timer; otherwise the timer runs and, once it reaches
    // the interval, restarts at 0 (the surplus dropped) and one item is made.
    void Update() override;

protected:
    void UpdateStats() override;
    // Shows or hides the object of every decoration still there: the kinds of machine show
    // different motions at each level.
    template <class T>
    static void ShowDecorations(const std::vector<engine::Ref<T>>& decorations, bool shown) {
        for (const auto& entry : decorations) {
            if (T* decoration = entry.Get()) {
                decoration->Owner().SetActive(shown);
            }
        }
    }

    float productionInterval = 0.0f;
    int32_t productionCapacity = 0;
    float productionTimer = 0.0f;

private:
    std::string ComponentName() const;
    bool warnedNoPool = false;  // said once, not every interval
};

}  // namespace game
