/*
 * Runs a lane of cars from arrival to departure, on the same frame pattern of dropping gone
 * entries, spawning and serving. Cars are told their slot once, in Init, and afterwards only to
 * move up with UpdateQueue, so each removal must give every car behind it exactly one such call. A
 * served car does not leave at once: HandlePackageServing starts the FinishServing routine, which
 * waits, takes the car out of the lane and moves the rest up. `isFinishingService` links the two
 * and keeps a second send-off from starting meanwhile.
 */
#include "game/stations/DriveThruCounter.h"

#include <algorithm>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CarController.h"
#include "game/stations/Waypoints.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(DriveThruCounter);

namespace {

// Whether a copy of `source` carries a CarController. The copy is built aside, never woken
// and thrown away, as the content loader checks a template: nothing of it reaches the scene.
bool MakesACar(const engine::TemplateRef& source) {
    engine::Runtime& runtime = engine::Runtime::Current();
    engine::Scene scratch("CarTemplateCheck", -1);
    bool found = false;
    {
        engine::Runtime::BuildScope scope(runtime);
        // The earlier target is kept and put back below, so that later copies are not built into
        // the scratch scene.
        engine::Scene* previous = runtime.SetBuildTarget(&scratch);
        if (const engine::SceneObject* copy = engine::Instantiate(source)) {
            // Only the yes or no is kept, because the copy itself is discarded before the function
            // returns.
            found = copy->GetComponent<CarController>() != nullptr;
        }
        runtime.SetBuildTarget(previous);
    }
    // Root 0 is taken again and again, as taking one out shortens the list. If no copy was made,
    // the loop does nothing.
    while (scratch.RootCount() > 0) {
        runtime.DiscardUnstartedTree(scratch.TakeRoot(scratch.GetRoot(0)));
    }
    return found;
}

}  // namespace

void DriveThruCounter::DeclareFields(engine::FieldVisitor& fields) {
    ServingStation::DeclareFields(fields);
    fields.Field("spawnPoint", spawnPoint);
    fields.Field("despawnPoint", despawnPoint);
    fields.Field("queuePoints", queuePoints);
    fields.Field("carTemplates", carTemplates);
    fields.Field("packageStack", packageStack);
    fields.Field("moneyPile", moneyPile);
}

void DriveThruCounter::Validate(engine::ValidationContext& context) const {
    ServingStation::Validate(context);
    context.Require("spawnPoint", spawnPoint.Get() != nullptr, "name the object cars appear at");
    context.Require("despawnPoint", despawnPoint.Get() != nullptr,
                    "name the object cars drive to when they leave");
    context.Require("moneyPile", moneyPile.Get() != nullptr,
                    "name the MoneyPile the cars' payments are laid on");
    context.Require("workingSpot", workingSpot.Get() != nullptr,
                    "name the WorkingSpot the player stands on to serve");
    // A field that already has an error is skipped, so the same mistake is not reported twice.
    if (!context.HasError("packageStack")) {
        const ObjectStack* stack = packageStack.Get();
        if (stack == nullptr) {
            context.Error("packageStack", "name the ObjectStack the window serves from");
        } else if (stack->GetStackType() != StackType::Package) {
            context.Error("packageStack",
                          "the window serves packages: its stack needs "
                          "\"stackType\": \"Package\"");
        }
    }
    if (!context.HasError("queuePoints")) {
        const Waypoints* lane = queuePoints.Get();
        if (lane == nullptr) {
            context.Error("queuePoints", "name the Waypoints whose children are the lane's slots");
        } else if (lane->Count() < static_cast<size_t>(MaxCars)) {
            context.Error("queuePoints", "'" + lane->Owner().Path() + "' has " +
                                             std::to_string(lane->Count()) + " points but up to " +
                                             std::to_string(MaxCars) +
                                             " cars queue: give it at least " +
                                             std::to_string(MaxCars) + " children");
        }
    }
    if (carTemplates.empty() && !context.HasError("carTemplates")) {
        context.Error("carTemplates", "list at least one car template (one with a CarController)");
    }
    for (size_t index = 0; index < carTemplates.size(); ++index) {
        // Names the single entry, such as carTemplates[2], so the message points at the template
        // to change.
        const std::string field = "carTemplates[" + std::to_string(index) + "]";
        const engine::TemplateRef& source = carTemplates[index];
        if (!source || context.HasError(field) || context.HasError("carTemplates")) {
            continue;  // loading reported the name that did not resolve
        }
        if (!MakesACar(source)) {
            context.Error(field, "the template '" + source.Name() +
                                     "' has no CarController: give its root one");
        }
    }
}

void DriveThruCounter::OnDisable() {
    // Hiding the window ends the send-off routine; the car at the window is sent off again
    // on the next serve tick once it is shown.
    isFinishingService = false;
}

ObjectStack* DriveThruCounter::ServedStack() const {
    return packageStack.Get();
}

// Null means either an index outside the lane or an entry whose car is gone.
CarController* DriveThruCounter::QueuedCar(int index) const {
    if (index < 0 || index >= QueueLength()) {
        return nullptr;
    }
    return cars[static_cast<size_t>(index)].Get();
}

CarController* DriveThruCounter::firstCar() const {
    return cars.empty() ? nullptr : cars.front().Get();
}

// True only if the stack exists and holds something, which lets HandlePackageServing use
// packageStack directly after asking.
bool DriveThruCounter::CanServe() const {
    const ObjectStack* stack = packageStack.Get();
    return hasWorker() && stack != nullptr && stack->Count() > 0;
}

// Gone cars are dropped first, so firstCar finds a living head and the spawn limit counts real
// cars. Below level 1 nothing runs and the timers stand still.
void DriveThruCounter::Update() {
    if (unlockLevel < 1) {
        return;
    }
    DropGoneCars();
    HandleCarSpawn();
    HandlePackageServing();
}

// Walks the lane from the head, counting the gone cars passed so far, and moves each remaining car
// up by that many slots. For A, gone, B, gone, C, car A gets no call, B one and C two. The entries
// are erased only after the walk, because the count depends on their positions.
void DriveThruCounter::DropGoneCars() {
    int goneAhead = 0;
    for (const engine::Ref<CarController>& entry : cars) {
        if (entry.Get() == nullptr) {
            ++goneAhead;
            continue;
        }
        for (int slot = 0; slot < goneAhead; ++slot) {
            entry->UpdateQueue();
        }
    }
    if (goneAhead > 0) {
        std::erase_if(
            cars, [](const engine::Ref<CarController>& entry) { return entry.Get() == nullptr; });
    }
}

void DriveThruCounter::HandleCarSpawn() {
    spawnTimer += engine::Time::DeltaTime();
    // A full lane does not stop the timer, so the next car comes as soon as a slot is free.
    if (spawnTimer < spawnInterval || QueueLength() >= MaxCars) {
        return;
    }
    // Reset even if the spawn then fails, so the next try comes after a full interval.
    spawnTimer = 0.0f;
    const engine::SceneObject* spawn = spawnPoint.Get();
    engine::SceneObject* exit = despawnPoint.Get();
    const Waypoints* lane = queuePoints.Get();
    if (spawn == nullptr || exit == nullptr || lane == nullptr) {
        return;  // content checking reports these
    }
    CarController* car = MakeCar(*spawn);
    if (car == nullptr) {
        return;
    }
    cars.emplace_back(car);
    // The car is already in the lane, so the length less one is its own slot: the third car gets
    // 2.
    car->Init(*lane, *exit, QueueLength() - 1);
}

CarController* DriveThruCounter::MakeCar(const engine::SceneObject& spawn) {
    // All the problems below share one flag, so only the first one met is logged, even if a
    // different one follows.
    auto warnOnce = [this](const std::string& what) {
        if (!warnedTemplates) {
            engine::Log::Error("DriveThruCounter on " + Owner().Path() + ": " + what);
            warnedTemplates = true;
        }
    };
    if (carTemplates.empty()) {
        warnOnce(
            "no car templates are listed, so no car comes; list at least one in "
            "carTemplates.");
        return nullptr;
    }
    // The empty list was turned away above, so `last` is at least 0; with three templates the draw
    // is between 0 and 2.
    const int last = static_cast<int>(carTemplates.size()) - 1;
    const engine::TemplateRef& source =
        carTemplates[static_cast<size_t>(engine::Random::Shared().Range(0, last))];
    if (!source) {
        warnOnce("an entry of carTemplates names no template; no car comes when it is drawn.");
        return nullptr;
    }
    engine::SceneObject* copy = engine::Instantiate(source, spawn.GetTransform().Position(),
                                                    spawn.GetTransform().Rotation());
    if (copy == nullptr) {
        return nullptr;
    }
    CarController* car = copy->GetComponent<CarController>();
    if (car == nullptr) {
        warnOnce("the car template '" + source.Name() + "' has no CarController; give it one.");
        // The copy is removed from the scene and `car` is null here, so the caller adds nothing to
        // the lane.
        engine::Destroy(*copy);
    }
    return car;
}

// Serves the head only, at most one package per tick, and the timer runs only while the head has
// an order. The completeness check follows the handover, so the last package can start the
// send-off in the same tick.
void DriveThruCounter::HandlePackageServing() {
    CarController* head = firstCar();
    if (head == nullptr || !head->HasOrder()) {
        return;
    }
    serveTimer += engine::Time::DeltaTime();
    if (serveTimer < serveInterval) {
        return;
    }
    serveTimer = 0.0f;
    if (CanServe() && head->OrderCount() > 0) {
        if (engine::SceneObject* package = packageStack->RemoveFromStack()) {
            head->FillOrder(*package);
            CollectPayment();
        }
    }
    // Ticks go on during the send-off and the finished car is still the head, so without the flag
    // each tick would start another routine for it.
    if (head->OrderCount() <= 0 && !isFinishingService) {
        isFinishingService = true;
        // Passed as a Ref because the car may be removed from the scene during the wait; a plain
        // pointer could not show that.
        StartRoutine(FinishServing(engine::Ref<CarController>(head)));
    }
}

// Lays one note per unit of the price: a price of 4 makes four AddMoney calls, and 0 makes none.
void DriveThruCounter::CollectPayment() {
    if (MoneyPile* pile = moneyPile.Get()) {
        for (int32_t unit = 0; unit < sellPrice; ++unit) {
            pile->AddMoney();
        }
        return;
    }
    // Content checks name the pile; a window built in code without one still pays, straight
    // into the balance, rather than letting the money vanish.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->AdjustMoney(sellPrice);
    }
}

engine::Routine DriveThruCounter::FinishServing(engine::Ref<CarController> served) {
    isFinishingService = true;
    co_await engine::WaitForSeconds(SendOffSeconds);
    // Looked up after the wait, since cars may join or drop out during it and an iterator taken
    // earlier could be invalid.
    const auto place = std::find(cars.begin(), cars.end(), served);
    // A car removed by the scene meanwhile was dropped, and the lane moved up, already.
    if (CarController* car = served.Get(); car != nullptr && place != cars.end()) {
        // Erasing makes `place` invalid, so the loop starts from the returned iterator, the first
        // car behind. Cars ahead, if there are any, keep their slots.
        const auto behind = cars.erase(place);
        car->Leave();
        for (auto next = behind; next != cars.end(); ++next) {
            if (CarController* waiting = next->Get()) {
                waiting->UpdateQueue();
            }
        }
    }
    // Reached even if the car has vanished; otherwise no later car could be sent off. The timer
    // restarts too, so the next head waits a full interval.
    isFinishingService = false;
    serveTimer = 0.0f;
}

}  // namespace game
