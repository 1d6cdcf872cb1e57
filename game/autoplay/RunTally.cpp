/*
 * Builds running totals of a run by comparing the restaurant's state after each frame with what
 * was remembered from the frame before. Observe is the entry point: when the manager is not the
 * one watched, Enter takes a new baseline and finds the counters, piles and windows; otherwise the
 * differences are added up and the Watch methods follow customers, employees and cars. The totals
 * of money, served and stuck are not reset on entering another restaurant, while the baselines and
 * watch lists are.
 */
#include "game/autoplay/RunTally.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"

namespace game {

namespace {
// World units: a walk ending within this of its stopping distance has ended.
constexpr float WalkTolerance = 0.05f;
// World units: a walker getting nearer its destination by less than this (pushed about in a
// crowd) makes no progress; a real walk covers it in well under a second.
constexpr float WalkProgress = 0.5f;
}  // namespace

void RunTally::Observe(double gameSeconds) {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return;
    }
    const RestaurantData& data = manager->Data();
    if (watched.Get() != manager) {
        // The frame of entry only sets the baseline, so a saved balance or the difference between
        // two restaurants' balances is not taken for earnings.
        Enter(*manager, gameSeconds);
        return;
    }
    if (data.Money > lastMoney) {
        moneyEarned += data.Money - lastMoney;
    }
    // The ledger gets the signed change, falls included: from 100 to 70 it is told -30 while
    // moneyEarned stays as it is. This has to come before lastMoney is brought up to date.
    ledger.Observe(data.Money - lastMoney);
    lastMoney = data.Money;
    // One time is added per purchase, so two made within the same frame give two equal entries.
    for (; lastPurchases < data.UnlockCount; ++lastPurchases) {
        purchaseTimes.push_back(gameSeconds);
    }
    lastPurchases = data.UnlockCount;
    if (manager->AllBought() && !finishedAt) {
        finishedAt = gameSeconds;
    }
    // Comes after finishedAt is set above, so the restaurant's entry gets its finish time in the
    // same frame.
    NoteRestaurant(*manager);
    WatchCustomers(gameSeconds);
    WatchEmployees(gameSeconds);
    WatchCars(gameSeconds);
}

void RunTally::Enter(RestaurantManager& manager, double gameSeconds) {
    // Its saved balance and purchases are where its tally starts, and one finished already
    // counts as finished on entry.
    const RestaurantData& data = manager.Data();
    finishedAt.reset();
    if (manager.AllBought()) {
        finishedAt = enteredBefore ? gameSeconds : 0.0;
    }
    watched = &manager;
    enteredBefore = true;
    lastMoney = data.Money;
    lastPurchases = data.UnlockCount;
    const auto known = std::find_if(restaurants.begin(), restaurants.end(),
                                    [&manager](const Restaurant& restaurant) {
                                        return restaurant.name == manager.restaurantID();
                                    });
    // Taken before the push_back below, which may invalidate the iterator. For a new restaurant it
    // equals the old size, which is just where the new entry lands.
    running = static_cast<size_t>(known - restaurants.begin());
    if (known == restaurants.end()) {
        restaurants.push_back({manager.restaurantID(), gameSeconds, std::nullopt, 0});
    }
    NoteRestaurant(manager);
    counters.clear();
    for (CounterTable* counter : engine::FindObjectsOfType<CounterTable>(true)) {
        counters.emplace_back(counter);
    }
    moneyPiles.clear();
    for (MoneyPile* pile : engine::FindObjectsOfType<MoneyPile>(true)) {
        moneyPiles.emplace_back(pile);
    }
    customers.clear();
    WatchCustomers(gameSeconds);
    employees.clear();
    // A negative time makes the WatchEmployees call below search at once instead of waiting for a
    // second to pass.
    employeesFoundAt = -1.0;
    WatchEmployees(gameSeconds);
    driveThrus.clear();
    for (DriveThruCounter* window : engine::FindObjectsOfType<DriveThruCounter>(true)) {
        driveThrus.emplace_back(window);
    }
    carsAtWindows.clear();
    servedAtWindows.clear();
    // Starts the car clock here, so the first step in WatchCars does not include time spent before
    // this restaurant.
    lastSeconds = gameSeconds;
    ledger.Enter();
}

void RunTally::NoteRestaurant(RestaurantManager& manager) {
    Restaurant& restaurant = restaurants[running];
    restaurant.purchases = manager.Data().UnlockCount;
    // Keeps the first finish time: entering a finished restaurant again does not overwrite it.
    if (finishedAt && !restaurant.finishedAt) {
        restaurant.finishedAt = finishedAt;
    }
}

void RunTally::WatchEmployees(double gameSeconds) {
    // The search over the scene runs at most once a game second, but the stall check below runs on
    // every call.
    if (employeesFoundAt < 0.0 || gameSeconds - employeesFoundAt >= 1.0) {
        employeesFoundAt = gameSeconds;
        std::erase_if(employees, [](const WatchedEmployee& entry) { return !entry.employee; });
        for (EmployeeController* employee : engine::FindObjectsOfType<EmployeeController>(true)) {
            const engine::Ref<EmployeeController> ref(employee);
            const bool known =
                std::any_of(employees.begin(), employees.end(),
                            [&ref](const WatchedEmployee& entry) { return entry.employee == ref; });
            if (!known) {
                employees.push_back({ref});
            }
        }
    }
    for (WatchedEmployee& entry : employees) {
        const EmployeeController* employee = entry.employee.Get();
        const bool stalled =
            employee != nullptr && employee->SecondsWithoutProgress() >= StuckSeconds;
        // Counts only the change from moving to stalled. Once the employee makes progress the flag
        // falls again, so a later stall is counted as a new one.
        if (stalled && !entry.stuck) {
            ++stuckEmployees;
        }
        entry.stuck = stalled;
    }
}

void RunTally::WatchCustomers(double gameSeconds) {
    // Drops customers that are gone first, since the last loop dereferences the entries without a
    // null test.
    std::erase_if(customers, [](const Watched& entry) { return entry.customer.Get() == nullptr; });
    for (const engine::Ref<CounterTable>& counter : counters) {
        if (counter.Get() == nullptr) {
            continue;
        }
        for (int index = 0; index < counter->QueueLength(); ++index) {
            CustomerController* customer = counter->QueuedCustomer(index);
            if (customer == nullptr) {
                continue;
            }
            const engine::Ref<CustomerController> ref(customer);
            const bool known =
                std::any_of(customers.begin(), customers.end(),
                            [&ref](const Watched& entry) { return entry.customer == ref; });
            if (!known) {
                customers.push_back({ref});
            }
        }
    }
    // Checked after the lines: the last item and the walk to a seat can come in one frame,
    // so one served and gone from its line is still seen complete here.
    for (Watched& entry : customers) {
        const CustomerController& customer = *entry.customer;
        // HasOrder is needed beside the count: a customer who has no order yet must not pass for
        // one whose order is complete.
        if (!entry.served && customer.HasOrder() && customer.OrderCount() <= 0) {
            entry.served = true;
            ++served;
        }
        WatchWalk(entry, gameSeconds);
    }
}

void RunTally::WatchWalk(Watched& entry, double gameSeconds) {
    const engine::NavAgent* agent = entry.customer->Owner().GetComponent<engine::NavAgent>();
    const bool walking = agent != nullptr && agent->HasPath() &&
                         agent->RemainingDistance() > agent->StoppingDistance() + WalkTolerance;
    // Standing still forgets the nearest distance, so the next walk is measured from its own start
    // and not against the previous destination.
    if (!walking) {
        entry.nearest = -1.0f;
        entry.stuck = false;
        return;
    }
    // The straight way to its destination: a walk asked for again (the line moving up) reads
    // the path anew, which is no progress.
    const float left =
        engine::Vec3::Distance(entry.customer->GetTransform().Position(), agent->Destination());
    // With nearest at 8.0, a distance of 7.6 changes nothing, while 7.4 becomes the new nearest
    // and restarts the clock. Slow progress still adds up, because nearest stays at 8.0 until more
    // than half a unit is gained.
    if (entry.nearest < 0.0f || left < entry.nearest - WalkProgress) {
        entry.nearest = left;
        entry.nearestAt = gameSeconds;
        entry.stuck = false;
    } else if (!entry.stuck && gameSeconds - entry.nearestAt >= StuckSeconds) {
        entry.stuck = true;
        ++stuckCustomers;
    }
}

void RunTally::WatchCars(double gameSeconds) {
    // Both lists are rebuilt from the cars now at the head of each window, so a car that has left
    // drops out by not being copied over.
    const double step = gameSeconds - lastSeconds;
    lastSeconds = gameSeconds;
    std::vector<WatchedCar> watching;
    std::vector<engine::Ref<CarController>> served;
    for (const engine::Ref<DriveThruCounter>& window : driveThrus) {
        CarController* head = window.Get() != nullptr ? window->QueuedCar(0) : nullptr;
        if (head != nullptr && head->HasOrder() && head->OrderCount() <= 0) {
            const engine::Ref<CarController> ref(head);
            // A served car stays at the head for a while with nothing left to hand over. Looking
            // it up in the list from the last call records its time only once.
            if (std::find(servedAtWindows.begin(), servedAtWindows.end(), ref) ==
                servedAtWindows.end()) {
                carServeTimes.push_back(gameSeconds);
            }
            served.push_back(ref);
            continue;  // about to leave
        }
        if (head == nullptr || !head->HasOrder()) {
            continue;  // driving up
        }
        const engine::Ref<CarController> ref(head);
        auto known = std::find_if(carsAtWindows.begin(), carsAtWindows.end(),
                                  [&ref](const WatchedCar& entry) { return entry.car == ref; });
        WatchedCar entry =
            known != carsAtWindows.end() ? *known : WatchedCar{ref, head->OrderCount(), 0.0, false};
        // A package handed over restarts the wait, as when the order falls from 3 to 2. While the
        // window cannot serve, the wait pauses and keeps what it has, so only time in which a
        // package could have come is counted.
        if (entry.orderCount != head->OrderCount()) {
            entry.orderCount = head->OrderCount();
            entry.unservedFor = 0.0;
        } else if (window->CanServe()) {
            entry.unservedFor += step;
        }
        // The flag is not cleared when a package arrives later, so a car that stalls twice at the
        // window counts once.
        if (!entry.stuck && entry.unservedFor >= StuckSeconds) {
            entry.stuck = true;
            ++stuckCars;
        }
        watching.push_back(entry);
    }
    carsAtWindows = std::move(watching);
    servedAtWindows = std::move(served);
}

int64_t RunTally::Customers() const {
    // Entries are removed only while observing, so customers destroyed since then are left out
    // here.
    return std::count_if(customers.begin(), customers.end(),
                         [](const Watched& entry) { return entry.customer.Get() != nullptr; });
}

int64_t RunTally::MoneyOnPiles() const {
    int64_t money = 0;
    for (const engine::Ref<MoneyPile>& pile : moneyPiles) {
        if (pile.Get() != nullptr) {
            money += pile->Count() + pile->HiddenMoney();
        }
    }
    return money;
}

}  // namespace game
