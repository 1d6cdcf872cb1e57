// Travels on once the restaurant is finished: when the balance buys no more upgrades (or it
// has played on for PlayOnLimit), taps the map's button, then the first open button of a
// restaurant not yet finished, and stands still while the game leaves for it. It finds the map,
// its button and its restaurant buttons by their behaviours, so any restaurant with a map
// will do.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/ui/Map.h"
#include "game/ui/PanelButton.h"

namespace game {

class TravelChore final : public Chore {
public:
    // Game seconds a finished restaurant is played on at most, spending on upgrades, before
    // the bot leaves anyway: an upgrade it keeps failing to buy never holds up the journey.
    static constexpr double PlayOnLimit = 120.0;
    // Game seconds before trying again after the map would not open or showed nowhere to go.
    static constexpr double RetrySeconds = 10.0;

    std::string_view Name() const override { return "travel on"; }
    // Worth it in a finished restaurant with upgrades bought, its map button shown and a
    // restaurant not yet finished open on the map.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext&, engine::Vector3&) const override { return false; }
    bool IsThere(const ChoreContext&) const override { return true; }
    ChoreState Work(ChoreContext& context) override;

    // The running scene's map, shown or not; nullptr when it has none.
    static Map* FindMap();
    // The button that shows (`opens`) or hides the map's panel; nullptr when there is none.
    static PanelButton* FindMapButton(const Map& map, bool opens);
    // Restaurant `number` is finished: the live record for the running one, else its saved one.
    static bool IsFinished(int number, RestaurantManager& manager);
    // The first restaurant on `map` the map would open that is not finished; 0 for none.
    static int Destination(const Map& map, RestaurantManager& manager);

private:
    enum class Step { OpenMap, PickRestaurant, Leave };

    // Gives up for RetrySeconds with one warning, closing the map if it is open.
    ChoreState Retry(ChoreContext& context, const std::string& why);

    Step step = Step::OpenMap;
    int waitFrames = 0;                      // frames to let a tap take effect before the next
    engine::Ref<RestaurantManager> leaving;  // the restaurant being left, once a button is tapped
    double retryAt = 0.0;                    // game seconds

    // What Worth found, kept so the records are not read from storage every look: the
    // restaurant seen finished, when it was first, and the destination found for it, when.
    mutable engine::Ref<RestaurantManager> seenFinished;
    mutable double finishedSeenAt = 0.0;
    mutable int destination = 0;
    mutable double destinationFoundAt = -1.0;  // game seconds; -1: not looked yet
};

}  // namespace game
