// What a run achieved, watched from the restaurant's public state after every frame: money
// that came into the balance, when each purchase was made, when the last one finished the
// restaurant, the customers served and those still about, the money lying on piles, and the
// drive-thru cars stuck at their window. The headless report and the bot's progress lines
// read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/autoplay/MoneyLedger.h"
#include "game/carrying/MoneyPile.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CarController.h"
#include "game/people/CustomerController.h"
#include "game/people/EmployeeController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/DriveThruCounter.h"

namespace game {

class RunTally {
public:
    // After every frame, with the game seconds since the run began.
    void Observe(double gameSeconds);

    // Rises of the balance since the run began (payments out are not subtracted).
    int64_t MoneyEarned() const { return moneyEarned; }
    // Where the customers' and cars' payments went, across every restaurant of the run.
    const MoneyLedger& Ledger() const { return ledger; }
    // Game seconds of each purchase made this run, in order.
    const std::vector<double>& PurchaseTimes() const { return purchaseTimes; }
    // Game seconds at which the last purchase finished the restaurant the player is in: 0 when
    // it was finished as the run began (the entry time for one entered later), empty while it
    // is not.
    std::optional<double> FinishedAt() const { return finishedAt; }
    // Each restaurant played this run, in the order first entered; entering one again goes on
    // with its entry.
    struct Restaurant {
        std::string name;                  // its record name
        double enteredAt = 0.0;            // game seconds of its first entry
        std::optional<double> finishedAt;  // game seconds, as FinishedAt; empty while not
        int32_t purchases = 0;             // made in it all told, saved ones too, when last seen
    };
    const std::vector<Restaurant>& Restaurants() const { return restaurants; }
    // Customers whose whole order a counter handed over this run, each counted once.
    int64_t Served() const { return served; }
    // Customers alive in the restaurant now: queuing, walking to a seat, eating or leaving.
    int64_t Customers() const;
    // Money lying on the restaurant's money piles now, shown notes and hidden money.
    int64_t MoneyOnPiles() const;
    // Characters of the restaurant stuck so far: customers, employees and cars below.
    int64_t Stuck() const { return stuckCustomers + stuckEmployees + stuckCars; }
    // Customers whose walk (in, to a seat, out) got no nearer its end for StuckSeconds, each
    // stall counted once. Waiting in line or at a table is not walking.
    int64_t StuckCustomers() const { return stuckCustomers; }
    // Employees whose chore under way got no nearer its goal for StuckSeconds, each stall
    // counted once.
    int64_t StuckEmployees() const { return stuckEmployees; }

    // Game seconds without progress after which a chore counts as stuck; a car at a
    // drive-thru window whose order gets no package for this long, while the window has
    // packages and someone working it, too.
    static constexpr double StuckSeconds = 60.0;

    // Cars stuck at a window so far, each counted once. Cars waiting in line are not: they
    // wait for the car ahead.
    int64_t StuckCars() const { return stuckCars; }
    // Drive-thru cars whose whole order a window handed over this run, each counted once.
    int64_t CarsServed() const { return static_cast<int64_t>(carServeTimes.size()); }
    // Game seconds at which each of them got its last package, in order.
    const std::vector<double>& CarServeTimes() const { return carServeTimes; }

private:
    struct Watched {
        engine::Ref<CustomerController> customer;
        bool served = false;  // counted already
        // Its walk under way: the least straight distance to its destination so far, and when.
        float nearest = -1.0f;  // world units; below 0 while it stands
        double nearestAt = 0.0;
        bool stuck = false;  // its stall under way is counted already
    };

    void Enter(RestaurantManager& manager, double gameSeconds);
    // Brings the running restaurant's entry up to date.
    void NoteRestaurant(RestaurantManager& manager);
    void WatchCustomers(double gameSeconds);
    void WatchWalk(Watched& entry, double gameSeconds);
    void WatchEmployees(double gameSeconds);
    void WatchCars(double gameSeconds);

    engine::Ref<RestaurantManager> watched;  // the restaurant the baseline below is of
    bool enteredBefore = false;              // a restaurant was watched earlier in the run
    int64_t lastMoney = 0;
    int32_t lastPurchases = 0;
    int64_t moneyEarned = 0;
    MoneyLedger ledger;
    std::vector<double> purchaseTimes;
    std::optional<double> finishedAt;
    std::vector<Restaurant> restaurants;
    size_t running = 0;  // the entry of the watched restaurant

    // Every customer joins a counter's line the frame it appears, so watching the lines finds
    // them all; one stays watched until it is gone.
    std::vector<engine::Ref<CounterTable>> counters;  // found on entry, hidden ones included
    std::vector<engine::Ref<MoneyPile>> moneyPiles;   // found on entry, hidden ones included
    std::vector<Watched> customers;
    int64_t served = 0;
    int64_t stuckCustomers = 0;

    // Employees are hired at the start and by upgrades: looked for again once a game second.
    struct WatchedEmployee {
        engine::Ref<EmployeeController> employee;
        bool stuck = false;  // its stall under way is counted already
    };
    std::vector<WatchedEmployee> employees;
    double employeesFoundAt = -1.0;  // game seconds of the last search
    int64_t stuckEmployees = 0;
    // The car at each window, while it waits for packages.
    struct WatchedCar {
        engine::Ref<CarController> car;
        int32_t orderCount = 0;    // when it last changed
        double unservedFor = 0.0;  // game seconds the window could have served it since then
        bool stuck = false;        // counted already
    };
    std::vector<engine::Ref<DriveThruCounter>> driveThrus;  // found on entry, hidden ones too
    std::vector<WatchedCar> carsAtWindows;
    // A served car waits at its window for its send-off, then leaves the lane for good: the
    // heads counted already are all that needs remembering.
    std::vector<engine::Ref<CarController>> servedAtWindows;
    std::vector<double> carServeTimes;
    double lastSeconds = 0.0;
    int64_t stuckCars = 0;
};

}  // namespace game
