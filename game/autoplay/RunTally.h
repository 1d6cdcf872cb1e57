// What a run achieved, watched from the restaurant's public state after every frame: money
// that came into the balance, when each purchase was made, and when the last one finished
// the restaurant. The headless report and the bot's progress lines read it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/RestaurantManager.h"

namespace game {

class RunTally {
public:
    // After every frame, with the game seconds since the run began.
    void Observe(double gameSeconds);

    // Rises of the balance since the run began (payments out are not subtracted).
    int64_t MoneyEarned() const { return moneyEarned; }
    // Game seconds of each purchase made this run, in order.
    const std::vector<double>& PurchaseTimes() const { return purchaseTimes; }
    // Game seconds at which the last purchase finished the restaurant the player is in: 0 when
    // it was finished as the run began (the entry time for one entered later), empty while it
    // is not.
    std::optional<double> FinishedAt() const { return finishedAt; }
    // TODO: counts nothing until the counter serves customers; count each order handed over
    // (and report money on piles and live customers) once those systems exist.
    int64_t Served() const { return 0; }

private:
    engine::Ref<RestaurantManager> watched;  // the restaurant the baseline below is of
    bool enteredBefore = false;              // a restaurant was watched earlier in the run
    int64_t lastMoney = 0;
    int32_t lastPurchases = 0;
    int64_t moneyEarned = 0;
    std::vector<double> purchaseTimes;
    std::optional<double> finishedAt;
};

}  // namespace game
