/*
 * Runs a line of customers from arrival to seat. Each frame Update first clears out customers that
 * no longer exist, then may add one at the back, then serves the head. Spawning and serving have
 * their own timers, and all steps share the `customers` deque, where a position in the deque is
 * also the place in the queue. Whatever removes an entry must therefore call UpdateQueuePositions,
 * so that everyone behind is sent to the new place. Tables are gathered in Start and searched
 * again for each customer ready to sit.
 */
#include "game/stations/CounterTable.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"
#include "game/stations/Seating.h"
#include "game/stations/Waypoints.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CounterTable);

void CounterTable::DeclareFields(engine::FieldVisitor& fields) {
    ServingStation::DeclareFields(fields);
    fields.Field("spawnPoint", spawnPoint);
    fields.Field("despawnPoint", despawnPoint);
    fields.Field("queuePoints", queuePoints);
    fields.Field("customerTemplate", customerTemplate);
    fields.Field("foodStack", foodStack);
    fields.Field("moneyPile", moneyPile);
}

void CounterTable::Validate(engine::ValidationContext& context) const {
    ServingStation::Validate(context);
    context.Require("spawnPoint", spawnPoint.Get() != nullptr,
                    "name the object customers appear at");
    context.Require("despawnPoint", despawnPoint.Get() != nullptr,
                    "name the object customers walk to when they leave");
    context.Require("customerTemplate", static_cast<bool>(customerTemplate),
                    "name the customer template (one with a CustomerController)");
    context.Require("moneyPile", moneyPile.Get() != nullptr,
                    "name the MoneyPile the customers' payments are laid on");
    context.Require("workingSpot", workingSpot.Get() != nullptr,
                    "name the WorkingSpot the player stands on to serve");
    // A field that already has an error is skipped, so one mistake in the content is not reported
    // twice. The same guard stands before the queue check.
    if (!context.HasError("foodStack")) {
        const ObjectStack* stack = foodStack.Get();
        if (stack == nullptr) {
            context.Error("foodStack", "name the ObjectStack the counter serves from");
        } else if (stack->GetStackType() != StackType::Food) {
            context.Error("foodStack",
                          "the counter serves food: its stack needs "
                          "\"stackType\": \"Food\"");
        }
    }
    if (!context.HasError("queuePoints")) {
        const Waypoints* points = queuePoints.Get();
        if (points == nullptr) {
            context.Error("queuePoints", "name the Waypoints whose children are the queue places");
        } else if (points->Count() < static_cast<size_t>(MaxCustomers)) {
            context.Error("queuePoints", "'" + points->Owner().Path() + "' has " +
                                             std::to_string(points->Count()) +
                                             " points but up to " + std::to_string(MaxCustomers) +
                                             " customers queue: give it at least " +
                                             std::to_string(MaxCustomers) + " children");
        }
    }
}

void CounterTable::Start() {
    ServingStation::Start();
    // Emptied first so that a repeated Start would not list each table twice.
    seatings.clear();
    for (Seating* table : engine::FindObjectsOfType<Seating>(true)) {
        seatings.emplace_back(table);
    }
}

ObjectStack* CounterTable::ServedStack() const {
    return foodStack.Get();
}

// Gives null for an index outside the line, and also for an entry whose customer is gone, so
// callers have to test the result.
CustomerController* CounterTable::QueuedCustomer(int index) const {
    if (index < 0 || index >= QueueLength()) {
        return nullptr;
    }
    return customers[static_cast<size_t>(index)].Get();
}

CustomerController* CounterTable::firstCustomer() const {
    return customers.empty() ? nullptr : customers.front().Get();
}

// The order matters: with gone entries dropped first, firstCustomer cannot return null for a line
// that still has people in it, and the spawn limit counts only customers who exist. Below level 1
// both timers stand still.
void CounterTable::Update() {
    if (unlockLevel < 1) {
        return;
    }
    DropGoneCustomers();
    HandleCustomerSpawn();
    HandleFoodServing();
}

void CounterTable::DropGoneCustomers() {
    const size_t before = customers.size();
    std::erase_if(customers, [](const engine::Ref<CustomerController>& entry) {
        return entry.Get() == nullptr;
    });
    // Places are handed out again only if someone was really removed, not on every frame.
    if (customers.size() != before) {
        UpdateQueuePositions();
    }
}

void CounterTable::HandleCustomerSpawn() {
    spawnTimer += engine::Time::DeltaTime();
    // The timer keeps running while the line is full, so a newcomer appears as soon as a place
    // opens. With an interval of 5 seconds and a place freed at 12, the spawn comes at once rather
    // than 5 seconds later.
    if (spawnTimer < spawnInterval || QueueLength() >= MaxCustomers) {
        return;
    }
    // Reset before the checks below, so a failed spawn is tried again after a full interval
    // instead of on every frame.
    spawnTimer = 0.0f;
    const engine::SceneObject* spawn = spawnPoint.Get();
    if (spawn == nullptr || !customerTemplate) {
        return;  // content checking reports these
    }
    engine::SceneObject* copy = engine::Instantiate(
        customerTemplate, spawn->GetTransform().Position(), spawn->GetTransform().Rotation());
    if (copy == nullptr) {
        return;
    }
    CustomerController* customer = copy->GetComponent<CustomerController>();
    if (customer == nullptr) {
        if (!warnedTemplate) {
            engine::Log::Error("CounterTable on " + Owner().Path() + ": the customer template '" +
                               customerTemplate.Name() +
                               "' has no CustomerController; give it one.");
            warnedTemplate = true;
        }
        // Without this the unusable copy would stay in the scene, and another would join it at
        // each interval.
        engine::Destroy(*copy);
        return;
    }
    if (const engine::SceneObject* exit = despawnPoint.Get()) {
        customer->ExitPoint(exit->GetTransform().Position());
    }
    customers.emplace_back(customer);
    // The customer is already in the deque, so the length less one is its own index: 0 in an empty
    // line, which makes it the head.
    AssignQueuePoint(*customer, QueueLength() - 1);
}

void CounterTable::AssignQueuePoint(CustomerController& customer, int index) {
    Waypoints* points = queuePoints.Get();
    if (points == nullptr || points->Count() == 0) {
        return;
    }
    size_t place = static_cast<size_t>(index);
    if (place >= points->Count()) {
        // Content checking refuses such a queue; a scene built by code may still have one.
        if (!warnedQueue) {
            engine::Log::Warning(
                "CounterTable on " + Owner().Path() + ": the queue '" + points->Owner().Path() +
                "' has " + std::to_string(points->Count()) + " points for " +
                std::to_string(MaxCustomers) + " customers; the rest stand at its last point.");
            warnedQueue = true;
        }
        place = points->Count() - 1;
    }
    // Being head depends on `index`, not on the clamped `place`. With a single queue point,
    // customers 0, 1 and 2 all stand at point 0, but only customer 0 is told it is first.
    customer.UpdateQueue(points->GetPoint(place), index == 0);
}

// Works on the head only, and the timer advances only while the head has an order. A tick hands
// over at most one item, then tries to seat the customer if nothing is left to deliver.
void CounterTable::HandleFoodServing() {
    CustomerController* head = firstCustomer();
    if (head == nullptr || !head->HasOrder()) {
        return;
    }
    serveTimer += engine::Time::DeltaTime();
    if (serveTimer < serveInterval) {
        return;
    }
    serveTimer = 0.0f;
    ObjectStack* stack = foodStack.Get();
    if (hasWorker() && stack != nullptr && stack->Count() > 0 && head->OrderCount() > 0) {
        if (engine::SceneObject* food = stack->RemoveFromStack()) {
            head->FillOrder(*food);
            CollectPayment();
        }
    }
    // Needs no worker, so a finished customer can sit down while the counter is unstaffed. With no
    // free seat the customer stays at the head, holds up the line and is tried again on the next
    // serve tick.
    if (head->OrderCount() <= 0) {
        if (engine::Transform* seat = CheckAvailableSeating(*head)) {
            customers.pop_front();
            head->AssignSeat(*seat);
            // The pop moved everyone down one index: the customer at 1 is now at 0 and has to
            // learn that it is the head.
            UpdateQueuePositions();
        }
    }
}

void CounterTable::CollectPayment() {
    PayIntoMoneyPile(sellPrice);
}

void CounterTable::PayIntoMoneyPile(int32_t units) {
    if (MoneyPile* pile = moneyPile.Get()) {
        // One AddMoney call per unit, so a price of 3 lays three notes; zero or less lays none.
        for (int32_t unit = 0; unit < units; ++unit) {
            pile->AddMoney();
        }
        return;
    }
    // Content checks name the pile; a counter built in code without one still pays, straight
    // into the balance, rather than letting the money vanish.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->AdjustMoney(units);
    }
}

// Fills tables that are already started before opening new ones. Visibility and room are read on
// each call, so a table shown since the last tick counts right away.
engine::Transform* CounterTable::CheckAvailableSeating(CustomerController& customer) {
    auto shown = [](const Seating& table) { return table.Owner().ActiveInHierarchy(); };
    Seating* chosen = nullptr;
    for (const auto& entry : seatings) {
        Seating* table = entry.Get();
        if (table != nullptr && shown(*table) && table->IsSemiFull()) {
            chosen = table;
            break;
        }
    }
    if (chosen == nullptr) {
        std::vector<Seating*> empty;
        for (const auto& entry : seatings) {
            Seating* table = entry.Get();
            if (table != nullptr && shown(*table) && table->IsEmpty()) {
                empty.push_back(table);
            }
        }
        // Must come before the draw: with no tables `last` would be -1. With three empty tables
        // the draw is between 0 and 2.
        if (empty.empty()) {
            return nullptr;
        }
        const int last = static_cast<int>(empty.size()) - 1;
        chosen = empty[static_cast<size_t>(engine::Random::Shared().Range(0, last))];
    }
    return chosen->Occupy(customer);
}

// Sends every customer its place again from its current index, so it gives the right result
// however many left and from wherever in the line.
void CounterTable::UpdateQueuePositions() {
    for (int index = 0; index < QueueLength(); ++index) {
        if (CustomerController* customer = QueuedCustomer(index)) {
            AssignQueuePoint(*customer, index);
        }
    }
}

}  // namespace game
