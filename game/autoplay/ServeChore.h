// Serves at the counter: stands on its working spot while the customer at the head of its
// line is ordering or still wants food and the counter's stack has some.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/autoplay/WorkingSpotChore.h"
#include "game/stations/CounterTable.h"

namespace game {

class ServeChore final : public WorkingSpotChore {
public:
    std::string_view Name() const override { return "serve at the counter"; }
    // Worth it while a counter can serve its head customer from its stack; less while the
    // player carries food a counter has room for, so that goes onto the stack first.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;

    // The counter works only while the player stands on its spot (level 1), is shown, has a
    // customer at the head who is ordering or still wants food, and food on its stack.
    static bool CanServe(const CounterTable& counter);

protected:
    const WorkingSpot* Spot() const override;
    bool StillServes() const override;

private:
    // The first counter that can serve now; nullptr when none can.
    CounterTable* ServableCounter(const RestaurantManager& manager) const;

    RestaurantObjects<CounterTable> counters;
    engine::Ref<CounterTable> target;
};

}  // namespace game
