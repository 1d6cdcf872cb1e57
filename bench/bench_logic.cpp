// Game logic per frame: everything but drawing, a headless frame of the shipped Restaurant01 at
// 1/60 s, in microseconds. The restaurant is built busy from a save with every purchase made
// and five employees hired: the counter's line full, guests at the tables, the drive-thru's
// lane full of cars, piles and stacks loaded, and the restaurant at work (its workers serve,
// the employees carry); then again with ten times the customers, cars and items, to show how
// the cost grows; and empty (a fresh save, the player alone), as the reference. The last line
// is the headline: the busy frame against its goal, and the ratio of the ten-times one to it.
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
// Longest warm-up while the counter fills its line (game seconds).
constexpr float MaxWarmUpSeconds = 60.0f;

// What a measured restaurant holds. Counts the scene cannot take are left out (the counter
// lines up at most CounterTable::MaxCustomers; a table seats at most its seats less one).
struct RestaurantLoad {
    const char* name;
    bool everyPurchase = true;
    int queued = 0;     // customers in line at the counter
    int seated = 0;     // customers at the tables
    int standing = 0;   // more customers waiting in the dining room
    int items = 0;      // food on the piles and the counter's stacks, notes on the money piles
    int employees = 0;  // hired: up to the save's limit from the record, the rest hired after
    int cars = 0;       // in the drive-thru's lane; those past its slots wait at its last one
};

// The rows measured, in print order. The first busy row is the headline, the second its
// ten-times counterpart.
const RestaurantLoad Loads[] = {
    {"Empty", false, 0, 0, 0, 0, 0, 0},
    {"Busy", true, game::CounterTable::MaxCustomers, 6, 0, 300, 5, game::DriveThruCounter::MaxCars},
    {"Busy10x", true, game::CounterTable::MaxCustomers, 6, 94, 3000, 5,
     10 * game::DriveThruCounter::MaxCars},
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
    Restaurant() : content(ShippedContent()) {}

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
            state.SkipWithError("Restaurant01 has no restaurant manager");
            return false;
        }
        game::RestaurantData record("Restaurant01", 0);
        record.UnlockCount = static_cast<int32_t>(manager->unlockables.size());
        record.IsUnlocked = true;
        record.EmployeeAmount = std::min(employees, game::MaxUpgradeLevel);
        if (!game::SaveSystem::SaveData(record, "Restaurant01")) {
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

    ScratchDataFolder data;
    engine::Runtime runtime;
    engine::ContentLibrary content;

private:
    bool Enter(benchmark::State& state) {
        if (!runtime.LoadSceneNow(content.BuildIndexOf("Restaurant01"))) {
            state.SkipWithError("Restaurant01 does not load");
            return false;
        }
        Step(2);  // start passes
        return true;
    }
};

template <class T>
T* First() {
    const std::vector<T*> found = engine::FindObjectsOfType<T>();
    return found.empty() ? nullptr : found.front();
}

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

// Where the standing customers wait: a grid over the dining room, each spot on the floor.
std::vector<engine::SceneObject*> StandingSpots(int count) {
    std::vector<engine::SceneObject*> spots;
    auto& navigation = engine::Runtime::Current().GetService<engine::Navigation>();
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    for (int index = 0; index < count; ++index) {
        const engine::Vector3 wanted(0.5f + 6.5f * static_cast<float>(index % side) / side, 0.0f,
                                     -8.0f + 7.5f * static_cast<float>(index / side) / side);
        engine::Vector3 onFloor = wanted;
        navigation.FindNearestPoint(wanted, onFloor);
        engine::SceneObject& spot = engine::SceneObject::Create("StandingSpot");
        spot.GetTransform().SetPosition(onFloor);
        spots.push_back(&spot);
    }
    return spots;
}

// Food onto the machines' piles and the counter's stacks in turn, notes onto the money piles:
// `count` in all, a quarter of them notes.
int LoadItems(int count) {
    game::PoolManager* pool = game::PoolManager::Instance();
    std::vector<game::ObjectPile*> foodPiles;
    std::vector<game::ObjectStack*> foodStacks;
    std::vector<game::MoneyPile*> moneyPiles = engine::FindObjectsOfType<game::MoneyPile>();
    for (game::FoodMachine* machine : engine::FindObjectsOfType<game::FoodMachine>()) {
        if (game::ObjectPile* pile = machine->foodPile.Get()) {
            foodPiles.push_back(pile);
        }
    }
    for (game::CounterTable* counter : engine::FindObjectsOfType<game::CounterTable>()) {
        if (game::ObjectStack* stack = counter->foodStack.Get()) {
            foodStacks.push_back(stack);
        }
    }
    const size_t holders = foodPiles.size() + foodStacks.size();
    int loaded = 0;
    for (int index = 0; index < count; ++index) {
        if (index % 4 == 3 && !moneyPiles.empty()) {
            moneyPiles[static_cast<size_t>(index / 4) % moneyPiles.size()]->AddMoney();
            ++loaded;
            continue;
        }
        if (pool == nullptr || holders == 0) {
            continue;
        }
        engine::SceneObject* food = pool->SpawnObject("Food");
        if (food == nullptr) {
            continue;
        }
        const size_t holder = static_cast<size_t>(index) % holders;
        if (holder < foodPiles.size()) {
            foodPiles[holder]->AddObject(*food);
        } else {
            foodStacks[holder - foodPiles.size()]->AddToStack(*food);
        }
        ++loaded;
    }
    return loaded;
}

// Builds `load` in the opened restaurant; false, with the benchmark skipped, when the scene
// lacks what it needs.
bool BuildLoad(benchmark::State& state, Restaurant& restaurant, const RestaurantLoad& load,
               Measured& result) {
    game::CounterTable* counter = First<game::CounterTable>();
    const bool needsCounter = load.queued + load.seated + load.standing > 0;
    if (needsCounter && counter == nullptr) {
        state.SkipWithError("Restaurant01 has no counter");
        return false;
    }
    game::DriveThruCounter* window = First<game::DriveThruCounter>();
    if (load.cars > 0 && window == nullptr) {
        state.SkipWithError("Restaurant01 has no drive-thru");
        return false;
    }
    for (int hired = std::min(load.employees, game::MaxUpgradeLevel); hired < load.employees;
         ++hired) {
        game::RestaurantManager::Instance()->SpawnEmployee();
    }
    // The counter and the window line their visitors up on their own timers.
    const int lane = std::min(load.cars, game::DriveThruCounter::MaxCars);
    float waited = 0.0f;
    while (((counter != nullptr && counter->QueueLength() < load.queued) ||
            (window != nullptr && window->QueueLength() < lane)) &&
           waited < MaxWarmUpSeconds) {
        restaurant.Step(60);
        waited += 1.0f;
    }
    // Cars past the lane's slots wait at its last one.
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
    // Guests sit at the tables, one seat of each left free, so no meal starts.
    int seated = 0;
    for (game::Seating* table : engine::FindObjectsOfType<game::Seating>()) {
        const int seats = static_cast<int>(table->seats.size());
        for (int seat = 0; seat + 1 < seats && seated < load.seated; ++seat) {
            game::CustomerController* guest = NewCustomer(*counter);
            engine::Transform* place = guest ? table->Occupy(*guest) : nullptr;
            if (place == nullptr) {
                break;
            }
            guest->AssignSeat(*place);
            ++seated;
        }
    }
    const std::vector<engine::SceneObject*> spots = StandingSpots(load.standing);
    for (engine::SceneObject* spot : spots) {
        if (game::CustomerController* customer = NewCustomer(*counter)) {
            customer->UpdateQueue(spot->GetTransform(), false);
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

void BM_LogicFrameRestaurant01(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const size_t row = static_cast<size_t>(state.range(0));
    const RestaurantLoad& load = Loads[row];
    state.SetLabel(load.name);
    Restaurant restaurant;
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
BENCHMARK(BM_LogicFrameRestaurant01)
    ->DenseRange(0, static_cast<int>(std::size(Loads)) - 1)
    ->Iterations(MeasuredFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (size_t row = 0; row < std::size(Loads); ++row) {
        if (measured[row].microseconds > 0.0) {
            std::printf(
                "Restaurant01 %-8s %4d customers %3d employees %4d cars %5d items: %8.1f us per "
                "frame\n",
                Loads[row].name, measured[row].customers, measured[row].employees,
                measured[row].cars, measured[row].items, measured[row].microseconds);
        }
    }
    const Measured& busy = measured[1];
    const Measured& busier = measured[2];
    if (busy.microseconds > 0.0 && busier.microseconds > 0.0) {
        std::printf(
            "Restaurant01 finished and busy, frame of game logic: %.1f us (goal %.0f us); ten "
            "times the customers, cars and items: %.1fx that\n",
            busy.microseconds, FrameGoalMicroseconds, busier.microseconds / busy.microseconds);
    }
    return 0;
}
