/*
 * Turns a station's level and the Profit upgrade into its serving pace, visitor pace, stack
 * capacity and sell price. All of it happens in UpdateStats, which runs on each unlock and again
 * when the manager announces an upgrade, so the stored figures follow both sources.
 */
#include "game/stations/ServingStation.h"

#include <cmath>
#include <string>

#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/RestaurantManager.h"

namespace game {

void ServingStation::DeclareFields(engine::FieldVisitor& fields) {
    Workstation::DeclareFields(fields);
    fields.Field("baseInterval", baseInterval);
    fields.Field("basePrice", basePrice);
    fields.Field("priceIncrementRate", priceIncrementRate);
    fields.Field("baseStack", baseStack);
}

void ServingStation::Validate(engine::ValidationContext& context) const {
    Workstation::Validate(context);
    // The negated form also rejects NaN, which a plain test for 0 or less would let through.
    if (!(baseInterval > 0.0f)) {
        context.Error("baseInterval", "must be above 0 seconds");
    }
    if (basePrice < 0) {
        context.Error("basePrice", "must be 0 or more money units");
    }
    if (!(priceIncrementRate > 0.0f)) {
        context.Error("priceIncrementRate", "must be above 0");
    }
    if (baseStack < 0) {
        context.Error("baseStack", std::string("must be 0 or more ") + stackItems);
    }
}

void ServingStation::Start() {
    // A Profit level bought while the station is open pays from the next item on.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Subscribe(*this, [this] {
            // UpdateStats divides by the level, so it must not run while the station is still
            // unbought at level 0.
            if (unlockLevel > 0) {
                UpdateStats();
            }
        });
    }
}

void ServingStation::OnDestroy() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Unsubscribe(*this);
    }
}

void ServingStation::UpdateStats() {
    const float level = static_cast<float>(unlockLevel);
    // With the default fields, level 2 serves every 1.5 / 2 = 0.75 seconds, brings visitors every
    // 4.5 − 2 = 2.5 seconds and holds 30 + 5 × 2 = 40 items.
    serveInterval = baseInterval / level;
    spawnInterval = baseInterval * 3.0f - level;
    if (ObjectStack* stack = ServedStack()) {
        stack->MaxStack = baseStack + 5 * unlockLevel;
    }
    RestaurantManager* manager = RestaurantManager::Instance();
    const int32_t profit = manager != nullptr ? manager->GetUpgradeLevel(Upgrade::Profit) : 0;
    // At the default price of 5 and rate of 1.25, Profit level 1 gives 6.25, sold at 6, and level
    // 2 gives 7.8125, sold at 8.
    const float price =
        std::pow(priceIncrementRate, static_cast<float>(profit)) * static_cast<float>(basePrice);
    // The default rounding mode sends halves to the even neighbour.
    sellPrice = static_cast<int32_t>(std::nearbyint(price));
}

}  // namespace game
