// The packing table: on its timer, while someone works it, it throws one food item from its food
// stack into the open box on the table; once the box holds its quota the box closes and a
// package jumps from it onto the package pile, where the drive-thru's packages are fetched.
// A full package pile holds the table until a package is taken away.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/core/PoolUser.h"
#include "game/stations/Workstation.h"

namespace game {

class ObjectPile;
class ObjectStack;

class PackingTable : public Workstation, public PoolUser {
public:
    // Food items per package.
    static constexpr int32_t MaxFoodInPackage = 1;
    // Pool key of what the table makes.
    static constexpr const char* PackageKey = "Package";

    // Designer fields
    float baseInterval = 1.5f;            // seconds per package at level 1 [> 0]
    int32_t baseStack = 30;               // both capacities before the level bonus [>= 0]
    engine::ObjectRef packageBox;         // the open box; child k shows the k-th item in it
    engine::Ref<ObjectStack> foodStack;   // the table's Food stack
    engine::Ref<ObjectPile> packagePile;  // where finished packages go; a Package pile

    // Derived from the level
    float PackingInterval() const { return packingInterval; }  // seconds
    // Most packages on the pile; the food stack holds as many.
    int32_t PackingCapacity() const { return packingCapacity; }
    float PackingTimer() const { return packingTimer; }          // seconds since the last tick
    int32_t PackingProgress() const { return packingProgress; }  // items in the open box

    void PoolKeys(std::vector<std::string>& keys) const override { keys.emplace_back(PackageKey); }
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Update() override;

protected:
    void UpdateStats() override;

private:
    void HandlePacking();
    // The thrown item has reached the box: it is shown there, and a full box is closed.
    void LandInBox(engine::ObjectRef food);
    // Closes the box on `food` (hidden, still ours) and flies the package to the pile.
    engine::Routine FinishPacking(engine::ObjectRef food);
    // Without a package the item goes back on the food stack and packing stops for good: a
    // scene whose pool has no packages would otherwise eat every item it is given.
    void GiveBackFood(engine::SceneObject& food);
    // Where the slot for item `index` is: the box's child, else the box, else the table.
    engine::Vector3 SlotPosition(int32_t index) const;
    void ShowBox(bool shown) const;

    float packingInterval = 0.0f;
    int32_t packingCapacity = 0;
    float packingTimer = 0.0f;
    int32_t packingProgress = 0;
    bool packingStopped = false;  // the pool handed out no package
};

}  // namespace game
