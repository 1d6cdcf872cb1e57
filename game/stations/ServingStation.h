// A staffed station that sells what it serves: the counter and the drive-thru window. Both
// serve on a timer, bring their visitors on a longer one, cap their stack by level and sell at
// a price that grows with the Profit upgrade, recomputed as soon as a level is bought.
#pragma once

#include <cstdint>

#include "game/stations/Workstation.h"

namespace game {

class ObjectStack;

class ServingStation : public Workstation {
public:
    // Designer fields
    float baseInterval = 1.5f;         // seconds: base of the serve and spawn intervals [> 0]
    int32_t basePrice = 5;             // money units per item at Profit level 0 [>= 0]
    float priceIncrementRate = 1.25f;  // price factor per Profit level [> 0]
    int32_t baseStack = 30;            // served stack's capacity before the level bonus [>= 0]

    // Derived from the level and the Profit upgrade
    float SpawnInterval() const { return spawnInterval; }  // seconds
    float ServeInterval() const { return serveInterval; }  // seconds
    int32_t SellPrice() const { return sellPrice; }        // money units per item

    // Workstation's fields, then the four above.
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void OnDestroy() override;

protected:
    // `stackItems` names what the served stack holds, for content errors ("items").
    explicit ServingStation(const char* stackItems) : stackItems(stackItems) {}

    // The stack it serves from, whose capacity follows the level; nullptr when not set.
    virtual ObjectStack* ServedStack() const = 0;
    // Serve interval baseInterval / level, spawn interval baseInterval × 3 − level, the
    // stack's capacity baseStack + 5 × level, and the sell price
    // priceIncrementRate ^ Profit × basePrice rounded half to even.
    void UpdateStats() override;

    float spawnInterval = 0.0f;
    float serveInterval = 0.0f;
    int32_t sellPrice = 0;

private:
    const char* stackItems;
};

}  // namespace game
