/*
 * Moves items from a jump into a swaying chain and keeps both groups in order. AddToStack records
 * a flight and starts its jump; the jump's completion calls Land, which moves the item from
 * flights to stack, while a kill calls DropFlight, which only forgets it. Levels run on from the
 * landed items through the flights, so a removal from either list is followed by AimFlights.
 * Update moves landed items only, leaving those in the air to their jumps.
 */
#include "game/carrying/WobblingStack.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(WobblingStack);

namespace {
constexpr float JumpPower = 5.0f;
constexpr float JumpSeconds = 0.3f;
constexpr float SteeringThreshold = 1e-10f;  // squared joystick length
}  // namespace

void WobblingStack::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("rateRange", rateRange);
    fields.Field("bendFactor", bendFactor);
    fields.Field("tray", tray);
}

float WobblingStack::stackOffset() const {
    return OffsetOf(GetStackType());
}

float WobblingStack::OffsetOf(game::StackType type) {
    RestaurantManager* manager = RestaurantManager::Instance();
    return manager ? manager->GetStackOffset(type) : 0.0f;
}

void WobblingStack::ShowTray(bool shown) {
    if (engine::SceneObject* trayObject = tray.Get()) {
        trayObject->SetActive(shown);
    }
}

int WobblingStack::Height() const {
    // An item destroyed in the air is gone now, before its jump notices at the tween phase.
    const auto flying = std::count_if(flights.begin(), flights.end(),
                                      [](const Flight& flight) { return bool(flight.item); });
    return Count() + static_cast<int>(flying);
}

engine::Vector3 WobblingStack::LandingPoint(const Flight& flight, int level) {
    return flight.base + engine::Vec3::Up * (flight.offset * static_cast<float>(level));
}

// The stored kind is not cleared when the pile empties; None is derived from the height, and the
// next AddToStack overwrites the old value.
game::StackType WobblingStack::GetStackType() const {
    return Height() > 0 ? stackType : game::StackType::None;
}

void WobblingStack::AddToStack(engine::SceneObject& child, game::StackType type) {
    // Only the first item sets the kind. A different type passed later is ignored, and its item is
    // spaced by the kind already carried.
    if (Height() == 0) {
        stackType = type;
    }
    if (stack.empty()) {
        ShowTray(true);
    }
    AimFlights();  // a flight whose item was just destroyed gives up its level first
    Flight flight;
    flight.item = engine::ObjectRef(child);
    flight.base = GetTransform().Position();
    flight.offset = OffsetOf(stackType);  // the new flight is not counted yet
    // With 2 landed and 1 in the air, Height() is 3 and the new item aims at level 4; at an offset
    // of 0.1 that is 0.4 units above the base.
    flight.level = Height() + 1;
    engine::Ref<WobblingStack> self(this);
    engine::ObjectRef item = flight.item;
    flight.jump =
        engine::Tweens::Jump(child, LandingPoint(flight, flight.level), JumpPower, 1, JumpSeconds)
            .OnComplete([self, item] {
                if (WobblingStack* carrier = self.Get()) {
                    carrier->Land(item);
                }
            })
            .OnKill([self, item] {
                if (WobblingStack* carrier = self.Get()) {
                    carrier->DropFlight(item);
                }
            });
    flights.push_back(flight);
}

// Landing leaves the total unchanged: with 2 landed and flights at levels 3 and 4, the first
// becomes the third landed item and the other keeps level 4. An item with no flight on the list is
// ignored.
void WobblingStack::Land(engine::ObjectRef item) {
    auto flight = std::find_if(flights.begin(), flights.end(),
                               [&](const Flight& each) { return each.item == item; });
    if (flight == flights.end()) {
        return;
    }
    flights.erase(flight);
    if (stack.empty()) {
        ShowTray(true);  // the last landed item may have left while this one was flying in
    }
    stack.push_back(item);
    AimFlights();
}

// Flights above the lost one move down a level. Land has already taken a landed item off the list,
// so a kill action arriving later changes nothing.
void WobblingStack::DropFlight(engine::ObjectRef item) {
    auto flight = std::find_if(flights.begin(), flights.end(),
                               [&](const Flight& each) { return each.item == item; });
    if (flight == flights.end()) {
        return;
    }
    flights.erase(flight);
    AimFlights();
}

void WobblingStack::AimFlights() {
    int level = Count();
    for (Flight& flight : flights) {
        if (!flight.item) {
            continue;  // destroyed: its jump's kill action takes it off the list
        }
        ++level;
        if (flight.level != level) {
            flight.level = level;
            flight.jump.ChangeEnd(LandingPoint(flight, level));
        }
    }
}

engine::SceneObject* WobblingStack::RemoveFromStack() {
    if (stack.empty()) {
        return nullptr;
    }
    engine::SceneObject* top = stack.back().Get();
    stack.pop_back();
    if (stack.empty()) {
        ShowTray(false);
    }
    if (top != nullptr) {
        top->GetTransform().SetRotation(engine::Quat::Identity());
    }
    // With 3 landed and one flying to level 4, the flight is now sent to level 3, leaving no gap.
    AimFlights();
    return top;
}

void WobblingStack::Update() {
    if (stack.empty()) {
        return;
    }
    movement =
        engine::Vector2(engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical"));
    const bool steering = glm::dot(movement, movement) >= SteeringThreshold;
    const float offset = stackOffset();
    const int count = Count();

    engine::SceneObject* below = stack[0].Get();
    if (below == nullptr) {
        return;
    }
    below->GetTransform().SetPositionAndRotation(GetTransform().Position(),
                                                 GetTransform().Rotation());
    for (int index = 1; index < count; ++index) {
        engine::SceneObject* item = stack[static_cast<size_t>(index)].Get();
        if (item == nullptr) {
            continue;
        }
        // The index ends at count - 1, so t stays below 1. With 4 items and the default rates 0.8
        // and 0.4, t is 0.25, 0.5 and 0.75, giving rates of 0.7, 0.6 and 0.5: higher items lag
        // more.
        const float t =
            std::clamp(static_cast<float>(index) / static_cast<float>(count), 0.0f, 1.0f);
        const float rate = std::clamp(rateRange.x + (rateRange.y - rateRange.x) * t, 0.0f, 1.0f);
        engine::Transform& lower = below->GetTransform();
        engine::Transform& transform = item->GetTransform();
        // The lower item was already moved in this pass, so its new pose counts; measuring along
        // its own up axis carries a tilt on to the items above.
        const engine::Vector3 target = lower.Position() + lower.Up() * offset;
        transform.SetPosition(glm::mix(transform.Position(), target, rate));
        engine::Quaternion rotation =
            engine::Quat::Nlerp(transform.Rotation(), lower.Rotation(), rate);
        if (steering) {
            // The tilt grows with height: index 2 at rate 0.6 and the default bendFactor turns by
            // -0.12 degrees about the item's own x axis.
            rotation = rotation * engine::Quat::Euler(
                                      -static_cast<float>(index) * bendFactor * rate, 0.0f, 0.0f);
        }
        transform.SetRotation(rotation);
        below = item;
    }
}

}  // namespace game
