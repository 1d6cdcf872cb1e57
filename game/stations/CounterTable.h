// The counter: customers appear at its spawn point on a timer (at most MaxCustomers in line),
// queue on its queue points and, on its serve timer while someone works it, get one food item
// each from its food stack, paying the sell price into its money pile. A customer whose order
// is complete goes to a free seat and the line moves up.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/stations/ServingStation.h"

namespace engine {
class Transform;
}

namespace game {

class CustomerController;
class MoneyPile;
class ObjectStack;
class Seating;
class Waypoints;

class CounterTable : public ServingStation {
public:
    CounterTable() : ServingStation("items") {}

    // Most customers in line; the queue needs at least as many points.
    static constexpr int MaxCustomers = 10;

    // Designer fields
    engine::ObjectRef spawnPoint;          // where customers appear, facing its way
    engine::ObjectRef despawnPoint;        // where they walk to when they leave
    engine::Ref<Waypoints> queuePoints;    // child 0 at the counter; MaxCustomers or more
    engine::TemplateRef customerTemplate;  // carries a CustomerController
    engine::Ref<ObjectStack> foodStack;    // the counter's Food stack
    engine::Ref<MoneyPile> moneyPile;      // payments appear here as notes, one per unit

    // The customers in line, head first.
    int QueueLength() const { return static_cast<int>(customers.size()); }
    CustomerController* QueuedCustomer(int index) const;

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void Update() override;

protected:
    ObjectStack* ServedStack() const override;

private:
    void HandleCustomerSpawn();
    void HandleFoodServing();
    void AssignQueuePoint(CustomerController& customer, int index);
    void CollectPayment();
    // Adds `units` notes to the money pile. The hook the money piles connect to.
    void PayIntoMoneyPile(int32_t units);
    // Seats `customer` at the first shown part-filled table, else at a random shown empty one,
    // and returns the seat; nullptr when no table has room.
    engine::Transform* CheckAvailableSeating(CustomerController& customer);
    void UpdateQueuePositions();
    CustomerController* firstCustomer() const;
    // Customers are destroyed only after leaving the line, but a scene may remove one.
    void DropGoneCustomers();

    std::deque<engine::Ref<CustomerController>> customers;  // head first
    // Every table of the scene, hidden ones too, found on start: bought later, they are
    // already listed and take guests once shown.
    std::vector<engine::Ref<Seating>> seatings;
    float spawnTimer = 0.0f;
    float serveTimer = 0.0f;
    bool warnedTemplate = false;  // said once, not every spawn
    bool warnedQueue = false;
};

}  // namespace game
