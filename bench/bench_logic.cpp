// Game logic per frame: everything but drawing, a headless frame of each shipped restaurant at
// 1/60 s, in microseconds. Each restaurant is built busy from a save with every purchase made
// and five employees hired: every counter's line full, guests at the tables, the drive-thru's
// lane full of cars, piles and stacks loaded, and the restaurant at work (its workers serve,
// the employees carry); then again with ten times the customers, cars and items, to show how
// the cost grows; and Restaurant01 empty (a fresh save, the player alone), as the reference.
// The table printed after the run gives every row and each restaurant's growth; the last line
// is the headline: each busy frame against its goal, and the ten-times one over it.
//
// To add what the restaurant grows next, give RestaurantLoad a count, fill it in BuildLoad and
// set it in the rows of Loads: every row is measured and printed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/Navigation.h"
#include "engine/ui/Ui.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/people/CarController.h"
#include "game/people/CustomerController.h"
#include "game/people/EmployeeController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/FoodMachine.h"
#include "game/stations/Seating.h"
#include "game/stations/Waypoints.h"

namespace {

using bench_support::ScratchDataFolder;
using bench_support::ShippedContent;

constexpr float FrameSeconds = 1.0f / 60.0f;
// Frames measured per repetition: ten game seconds. The restaurant works meanwhile, so the
// load drifts a little; each table keeps a seat free, so no meal starts among the built guests.
constexpr int MeasuredFrames = 600;
// The finished restaurant's goal for a frame of game logic on one core (microseconds).
constexpr double FrameGoalMicroseconds = 50.0;
// Longest warm-up while the counters fill their lines (game seconds).
constexpr float MaxWarmUpSeconds = 90.0f;

// What a measured restaurant holds. Counts the scene cannot take are left out (a counter lines
// up at most CounterTable::MaxCustomers; a table seats at most its seats less one).
struct RestaurantLoad {
    const char* restaurant;
    const char* name;
    bool everyPurchase = true;
    int queued = 0;     // customers in line at each counter
    int seated = 0;     // customers at the tables
    int standing = 0;   // more customers waiting in the dining room
    int items = 0;      // food on the piles and the counters' stacks, notes on the money piles
    int employees = 0;  // hired: up to the save's limit from the record, the rest hired after
    int cars = 0;       // in the drive-thru's lane; those past its slots wait at its last one
};

constexpr int Line = game::CounterTable::MaxCustomers;
constexpr int Lane = game::DriveThruCounter::MaxCars;
// Restaurant01: one counter and six tables; Restaurant02 and 03: two counters and nine tables.
// The ten-times rows hold ten times the busy row's customers (the rest standing), cars and items.
constexpr int BusyOneCounter = Line + 6;
constexpr int BusyTwoCounters = 2 * Line + 9;

// The rows measured, in print order. A restaurant's ten-times row follows its busy row.
const RestaurantLoad Loads[] = {
    {"Restaurant01", "Empty", false, 0, 0, 0, 0, 0, 0},
    {"Restaurant01", "Busy", true, Line, 6, 0, 300, 5, Lane},
    {"Restaurant01", "Busy10x", true, Line, 6, 9 * BusyOneCounter, 3000, 5, 10 * Lane},
    {"Restaurant02", "Busy", true, Line, 9, 0, 300, 5, Lane},
    {"Restaurant02", "Busy10x", true, Line, 9, 9 * BusyTwoCounters, 3000, 5, 10 * Lane},
    {"Restaurant03", "Busy", true, Line, 9, 0, 300, 5, Lane},
    {"Restaurant03", "Busy10x", true, Line, 9, 9 * BusyTwoCounters, 3000, 5, 10 * Lane},
};

struct Measured {
    double microseconds = 0.0;
    int customers = 0;
    int items = 0;
    int employees = 0;
    int cars = 0;
};
Measured measured[std::size(Loads)];

// The restaurant, loaded from a scratch data folder as the game loads it.
class Restaurant {
public:
    explicit Restaurant(std::string scene) : scene(std::move(scene)), content(ShippedContent()) {}

    bool Open(benchmark::State& state, bool everyPurchase, int employees) {
        engine::Random::Shared().Seed(1);
        if (!data.Ready() || !content.LoadBuildList()) {
            state.SkipWithError("no data folder or no shipped content");
            return false;
        }
        runtime.SetSceneSource(&content);
        runtime.GetService<engine::Ui>();
        if (!Enter(state)) {
            return false;
        }
        if (!everyPurchase) {
            return true;
        }
        // The save a finished restaurant leaves, then the restaurant entered again from it.
        const game::RestaurantManager* manager = game::RestaurantManager::Instance();
        if (manager == nullptr) {
            Skip(state, "has no restaurant manager");
            return false;
        }
        game::RestaurantData record(scene, 0);
        record.UnlockCount = static_cast<int32_t>(manager->unlockables.size());
        record.IsUnlocked = true;
        record.EmployeeAmount = std::min(employees, game::MaxUpgradeLevel);
        if (!game::SaveSystem::SaveData(record, scene)) {
            state.SkipWithError("the save record could not be written");
            return false;
        }
        return Enter(state);
    }
    void Step(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            runtime.RunFrame(FrameSeconds);
        }
    }
    void Skip(benchmark::State& state, const std::string& why) const {
        state.SkipWithError((scene + " " + why).c_str());
    }

    const std::string scene;
    ScratchDataFolder data;
    engine::Runtime runtime;
    engine::ContentLibrary content;

private:
    bool Enter(benchmark::State& state) {
        const int index = content.BuildIndexOf(scene);
        if (index < 0 || !runtime.LoadSceneNow(index)) {
            Skip(state, "does not load");
            return false;
        }
        Step(2);  // start passes
        return true;
    }
};

game::CustomerController* NewCustomer(const game::CounterTable& counter) {
    const engine::SceneObject* spawn = counter.spawnPoint.Get();
    if (spawn == nullptr || !counter.customerTemplate) {
        return nullptr;
    }
    engine::SceneObject* copy =
        engine::Instantiate(counter.customerTemplate, spawn->GetTransform().Position(),
                            spawn->GetTransform().Rotation());
    return copy ? copy->GetComponent<game::CustomerController>() : nullptr;
}

// Where the standing customers wait: a grid over the dining room (the tables' floor and a
// margin round it), each spot on the floor.
std::vector<engine::SceneObject*> StandingSpots(int count,
                                                const std::vector<game::Seating*>& tables) {
    std::vector<engine::SceneObject*> spots;
    if (count <= 0 || tables.empty()) {
        return spots;
    }
    constexpr float Margin = 1.5f;  // metres round the outer tables
    engine::Vector3 low = tables.front()->Owner().GetTransform().Position();
    engine::Vector3 high = low;
    for (const game::Seating* table : tables) {
        const engine::Vector3 at = table->Owner().GetTransform().Position();
        low = engine::Vector3(std::min(low.x, at.x), 0.0f, std::min(low.z, at.z));
        high = engine::Vector3(std::max(high.x, at.x), 0.0f, std::max(high.z, at.z));
    }
    low = low - engine::Vector3(Margin, 0.0f, Margin);
    high = high + engine::Vector3(Margin, 0.0f, Margin);
    auto& navigation = engine::Runtime::Current().GetService<engine::Navigation>();
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    for (int index = 0; index < count; ++index) {
        const float across = (0.5f + static_cast<float>(index % side)) / static_cast<float>(side);
        const float along = (0.5f + static_cast<float>(index / side)) / static_cast<float>(side);
        const engine::Vector3 wanted(low.x + across * (high.x - low.x), 0.0f,
                                     low.z + along * (high.z - low.z));
        engine::Vector3 onFloor = wanted;
        navigation.FindNearestPoint(wanted, onFloor);
        engine::SceneObject& spot = engine::SceneObject::Create("StandingSpot");
        spot.GetTransform().SetPosition(onFloor);
        spots.push_back(&spot);
    }
    return spots;
}

// Food onto the machines' piles (what each machine makes) and the counters' stacks in turn,
// notes onto the money piles: `count` in all, a quarter of them notes.
int LoadItems(int count) {
    game::PoolManager* pool = game::PoolManager::Instance();
    struct Holder {
        game::ObjectPile* pile = nullptr;
        game::ObjectStack* stack = nullptr;
        std::string key;
    };
    std::vector<Holder> holders;
    std::vector<game::MoneyPile*> moneyPiles = engine::FindObjectsOfType<game::MoneyPile>();
    for (game::FoodMachine* machine : engine::FindObjectsOfType<game::FoodMachine>()) {
        if (game::ObjectPile* pile = machine->foodPile.Get()) {
            holders.push_back({pile, nullptr, machine->foodKey});
        }
    }
    for (game::CounterTable* counter : engine::FindObjectsOfType<game::CounterTable>()) {
        if (game::ObjectStack* stack = counter->foodStack.Get()) {
            holders.push_back({nullptr, stack, "Food"});
        }
    }
    int loaded = 0;
    for (int index = 0; index < count; ++index) {
        if (index % 4 == 3 && !moneyPiles.empty()) {
            moneyPiles[static_cast<size_t>(index / 4) % moneyPiles.size()]->AddMoney();
            ++loaded;
            continue;
        }
        if (pool == nullptr || holders.empty()) {
            continue;
        }
        const Holder& holder = holders[static_cast<size_t>(index) % holders.size()];
        engine::SceneObject* food = pool->SpawnObject(holder.key);
        if (food == nullptr) {
            continue;
        }
        if (holder.pile != nullptr) {
            holder.pile->AddObject(*food);
        } else {
            holder.stack->AddToStack(*food);
        }
        ++loaded;
    }
    return loaded;
}

bool LinesFull(const std::vector<game::CounterTable*>& counters, int queued,
               const std::vector<game::DriveThruCounter*>& windows, int lane) {
    for (const game::CounterTable* counter : counters) {
        if (counter->QueueLength() < queued) {
            return false;
        }
    }
    for (const game::DriveThruCounter* window : windows) {
        if (window->QueueLength() < lane) {
            return false;
        }
    }
    return true;
}

// Builds `load` in the opened restaurant; false, with the benchmark skipped, when the scene
// lacks what it needs.
bool BuildLoad(benchmark::State& state, Restaurant& restaurant, const RestaurantLoad& load,
               Measured& result) {
    const std::vector<game::CounterTable*> counters =
        engine::FindObjectsOfType<game::CounterTable>();
    const bool needsCounter = load.queued + load.seated + load.standing > 0;
    if (needsCounter && counters.empty()) {
        restaurant.Skip(state, "has no counter");
        return false;
    }
    const std::vector<game::DriveThruCounter*> windows =
        engine::FindObjectsOfType<game::DriveThruCounter>();
    if (load.cars > 0 && windows.empty()) {
        restaurant.Skip(state, "has no drive-thru");
        return false;
    }
    for (int hired = std::min(load.employees, game::MaxUpgradeLevel); hired < load.employees;
         ++hired) {
        game::RestaurantManager::Instance()->SpawnEmployee();
    }
    // The counters and the window line their visitors up on their own timers.
    const int lane = std::min(load.cars, game::DriveThruCounter::MaxCars);
    for (float waited = 0.0f;
         !LinesFull(counters, load.queued, windows, lane) && waited < MaxWarmUpSeconds;
         waited += 1.0f) {
        restaurant.Step(60);
    }
    // Cars past the lane's slots wait at its last one.
    game::DriveThruCounter* window = windows.empty() ? nullptr : windows.front();
    const game::Waypoints* lanePoints = window != nullptr ? window->queuePoints.Get() : nullptr;
    engine::SceneObject* spawn = window != nullptr ? window->spawnPoint.Get() : nullptr;
    engine::SceneObject* exit = window != nullptr ? window->despawnPoint.Get() : nullptr;
    for (int extra = lane; extra < load.cars && lanePoints != nullptr && spawn != nullptr &&
                           exit != nullptr && !window->carTemplates.empty();
         ++extra) {
        engine::SceneObject* car = engine::Instantiate(
            window->carTemplates[static_cast<size_t>(extra) % window->carTemplates.size()],
            spawn->GetTransform().Position(), spawn->GetTransform().Rotation());
        if (auto* driver = car ? car->GetComponent<game::CarController>() : nullptr) {
            driver->Init(*lanePoints, *exit, game::DriveThruCounter::MaxCars - 1);
        }
    }
    // Guests sit at the tables, one seat of each left free, so no meal starts; they come in
    // by the counters in turn.
    const std::vector<game::Seating*> tables = engine::FindObjectsOfType<game::Seating>();
    int seated = 0;
    for (game::Seating* table : tables) {
        const int seats = static_cast<int>(table->seats.size());
        for (int seat = 0; seat + 1 < seats && seated < load.seated; ++seat) {
            game::CustomerController* guest =
                NewCustomer(*counters[static_cast<size_t>(seated) % counters.size()]);
            engine::Transform* place = guest ? table->Occupy(*guest) : nullptr;
            if (place == nullptr) {
                break;
            }
            guest->AssignSeat(*place);
            ++seated;
        }
    }
    const std::vector<engine::SceneObject*> spots = StandingSpots(load.standing, tables);
    for (size_t index = 0; index < spots.size(); ++index) {
        if (game::CustomerController* customer = NewCustomer(*counters[index % counters.size()])) {
            customer->UpdateQueue(spots[index]->GetTransform(), false);
        }
    }
    result.items = LoadItems(load.items);
    // Walking to their places, and the items' flights to their piles.
    restaurant.Step(20 * 60);
    result.customers =
        static_cast<int>(engine::FindObjectsOfType<game::CustomerController>().size());
    result.employees =
        static_cast<int>(engine::FindObjectsOfType<game::EmployeeController>().size());
    result.cars = static_cast<int>(engine::FindObjectsOfType<game::CarController>().size());
    return true;
}

void BM_LogicFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const size_t row = static_cast<size_t>(state.range(0));
    const RestaurantLoad& load = Loads[row];
    state.SetLabel(std::string(load.restaurant) + " " + load.name);
    Restaurant restaurant(load.restaurant);
    Measured result;
    if (!restaurant.Open(state, load.everyPurchase, load.employees) ||
        !BuildLoad(state, restaurant, load, result)) {
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        restaurant.runtime.RunFrame(FrameSeconds);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.microseconds = 1e6 * seconds / static_cast<double>(state.iterations());
    // Repetitions keep the fastest: the machine is shared, and noise only ever adds time.
    Measured& kept = measured[row];
    if (kept.microseconds == 0.0 || result.microseconds < kept.microseconds) {
        kept = result;
    }
    state.counters["customers"] = result.customers;
    state.counters["items"] = result.items;
    state.counters["employees"] = result.employees;
    state.counters["cars"] = result.cars;
}
BENCHMARK(BM_LogicFrame)
    ->DenseRange(0, static_cast<int>(std::size(Loads)) - 1)
    ->Iterations(MeasuredFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The ten-times row that follows `row`'s busy row, or none.
const RestaurantLoad* TenTimes(size_t row, size_t& found) {
    found = row + 1;
    if (found < std::size(Loads) && std::string(Loads[found].restaurant) == Loads[row].restaurant &&
        std::string(Loads[found].name) == "Busy10x") {
        return &Loads[found];
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench_support::RunBenchmarks(argc, argv)) {
        return 1;
    }
    std::printf("%-12s %-8s %9s %9s %5s %6s %12s\n", "restaurant", "row", "customers", "employees",
                "cars", "items", "us per frame");
    for (size_t row = 0; row < std::size(Loads); ++row) {
        const Measured& kept = measured[row];
        if (kept.microseconds > 0.0) {
            std::printf("%-12s %-8s %9d %9d %5d %6d %12.1f\n", Loads[row].restaurant,
                        Loads[row].name, kept.customers, kept.employees, kept.cars, kept.items,
                        kept.microseconds);
        }
    }
    // How each restaurant's frame grows with ten times its customers, cars and items.
    std::string headline;
    for (size_t row = 0; row < std::size(Loads); ++row) {
        size_t busier = 0;
        if (std::string(Loads[row].name) != "Busy" || TenTimes(row, busier) == nullptr ||
            measured[row].microseconds <= 0.0 || measured[busier].microseconds <= 0.0) {
            continue;
        }
        const Measured& busy = measured[row];
        const Measured& ten = measured[busier];
        std::printf(
            "%s growth, Busy10x / Busy: %.1fx the time for %.1fx the customers, %.1fx the cars "
            "and %.1fx the items\n",
            Loads[row].restaurant, ten.microseconds / busy.microseconds,
            static_cast<double>(ten.customers) / std::max(busy.customers, 1),
            static_cast<double>(ten.cars) / std::max(busy.cars, 1),
            static_cast<double>(ten.items) / std::max(busy.items, 1));
        char part[160];
        std::snprintf(part, sizeof part, "%s%s %.1f us (%.1fx at ten times)",
                      headline.empty() ? "" : ", ", Loads[row].restaurant, busy.microseconds,
                      ten.microseconds / busy.microseconds);
        headline += part;
    }
    if (!headline.empty()) {
        std::printf("Finished and busy, frame of game logic (goal %.0f us): %s\n",
                    FrameGoalMicroseconds, headline.c_str());
    }
    return 0;
}
