// The drive-thru window: cars appear at the lane's entry on a timer (at most MaxCars in the
// lane), each from one of the car templates at random, and drive up to their slots. On its
// serve timer, while someone works it, the window hands one package from its package stack to
// the car at the window and lays the sell price on its money pile. Half a second after a
// car's order is complete it drives off and the cars behind move up one slot.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/stations/ServingStation.h"

namespace game {

class CarController;
class MoneyPile;
class ObjectStack;
class Waypoints;

class DriveThruCounter : public ServingStation {
public:
    DriveThruCounter() : ServingStation("packages") { basePrice = 15; }

    // Most cars in the lane; the lane needs at least as many points.
    static constexpr int MaxCars = 10;
    // Seconds between a car's last package and its drive off.
    static constexpr float SendOffSeconds = 0.5f;

    // Designer fields
    engine::ObjectRef spawnPoint;        // where cars appear, facing its way
    engine::ObjectRef despawnPoint;      // where they drive when they leave
    engine::Ref<Waypoints> queuePoints;  // the lane: child 0 at the window; MaxCars or more
    std::vector<engine::TemplateRef> carTemplates;  // each carries a CarController; one or more
    engine::Ref<ObjectStack> packageStack;          // the window's Package stack
    engine::Ref<MoneyPile> moneyPile;               // payments appear here as notes, one per unit

    // The cars in the lane, head (at the window) first.
    int QueueLength() const { return static_cast<int>(cars.size()); }
    CarController* QueuedCar(int index) const;
    // A serve tick now would hand a package over if the head car wanted one: someone works
    // the window and its stack has a package.
    bool CanServe() const;
    bool IsFinishingService() const { return isFinishingService; }

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Update() override;
    void OnDisable() override;

protected:
    ObjectStack* ServedStack() const override;

private:
    void HandleCarSpawn();
    void HandlePackageServing();
    void CollectPayment();
    engine::Routine FinishServing(engine::Ref<CarController> served);
    CarController* firstCar() const;
    // Cars remove themselves only after leaving the lane, but a scene may remove one.
    void DropGoneCars();
    // A car made from a template picked at random; nullptr when none could be made.
    CarController* MakeCar(const engine::SceneObject& spawn);

    std::deque<engine::Ref<CarController>> cars;  // head first
    float spawnTimer = 0.0f;
    float serveTimer = 0.0f;
    bool isFinishingService = false;
    bool warnedTemplates = false;  // said once, not every spawn
};

}  // namespace game
