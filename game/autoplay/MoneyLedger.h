// Where the customers' and cars' money goes, watched from the restaurant's public state after
// every frame: what they paid for their orders, what of it the player collected into the
// balance, what still lies on the counters' and windows' piles, and what was left on them when
// the restaurant was left. Tips go to the tables' own piles and are kept apart, as are rewards
// and debug money, which come from no pile.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "game/carrying/MoneyPile.h"
#include "game/core/Upgrade.h"
#include "game/people/CarController.h"
#include "game/people/CustomerController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"

namespace game {

class MoneyLedger {
public:
    // A restaurant is entered: its stations and piles are found; what lay on the piles of the
    // one before is left behind (piles are not saved).
    void Enter();
    // After every frame in the restaurant entered, with the balance's change this frame.
    void Observe(int64_t balanceChange);

    // Money customers and cars paid for the items handed to them, at their station's price.
    int64_t Paid() const { return paid; }
    // Balance rises while the player collected from a counter's or a window's pile, up to what
    // left the pile.
    int64_t Collected() const { return collected; }
    // Money on the counters' and windows' piles now, shown notes and hidden money.
    int64_t OnPaymentPiles() const;
    // Money on the counters' and windows' piles when their restaurant was left.
    int64_t LeftBehind() const { return leftBehind; }
    // Money laid on the tables' tip piles.
    int64_t Tips() const { return tips; }
    // Balance rises that came off no pile (rewards and debug money), also those in a frame in
    // which the player collected from a counter's or a window's pile beyond what it gave.
    int64_t OtherRises() const { return otherRises; }
    // Paid into purchases at the pay point and for upgrades.
    int64_t Spent() const { return spent; }
    // Frames in which more than one pile was collecting, so the balance's rise could not be
    // told apart: the figures above are exact while this is 0.
    int64_t UnclearFrames() const { return unclearFrames; }

private:
    struct Pile {
        engine::Ref<MoneyPile> pile;
        bool payments = false;  // a counter's or a window's, not a table's
        int64_t held = 0;       // when last seen
        bool collecting = false;
        int64_t paidNow = 0;  // laid on it this frame by its station's buyers
    };
    // One buyer with an order, and the price its station charges per item.
    template <class Buyer>
    struct Order {
        engine::Ref<Buyer> buyer;
        int32_t left = 0;  // items still wanted when last seen
    };
    template <class Station, class Buyer>
    struct Line {
        engine::Ref<Station> station;
        std::vector<Order<Buyer>> orders;
    };

    // The pay point's purchase for sale, as last seen.
    struct PayPoint {
        engine::Ref<UnlockableBuyer> payPoint;
        engine::Ref<Unlockable> forSale;
        int32_t price = 0;
        int32_t paid = 0;
    };

    template <class Station, class Buyer>
    int64_t WatchLine(Line<Station, Buyer>& line);
    // Money taken from the balance this frame: the pay point's steps and upgrades bought.
    int64_t WatchSpending();
    void WatchPiles(int64_t balanceChange);

    std::vector<Line<CounterTable, CustomerController>> counters;
    std::vector<Line<DriveThruCounter, CarController>> windows;
    std::vector<Pile> piles;
    std::vector<PayPoint> payPoints;
    std::array<int32_t, UpgradeCount> upgradeLevels{};
    std::array<int32_t, UpgradeCount> upgradePrices{};  // of the next level, when last seen
    int64_t spent = 0;
    int64_t paid = 0;
    int64_t collected = 0;
    int64_t leftBehind = 0;
    int64_t tips = 0;
    int64_t otherRises = 0;
    int64_t unclearFrames = 0;
};

}  // namespace game
