// The pile a character carries in front of it. Items arrive with a short jump, then follow
// the carrier as a chain, each trailing the one below, so the pile sways and, while the
// joystick is held, bends. One kind of item at a time: the first item sets it.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/core/StackType.h"

namespace game {

class WobblingStack : public engine::Behaviour {
public:
    // Designer fields
    engine::Vector2 rateRange{0.8f, 0.4f};  // follow rate just above the bottom (x), at the top (y)
    float bendFactor = 0.1f;  // degrees of tilt per item level and unit of rate, while steering
    engine::ObjectRef tray;   // shown while items have landed

    // Counted items, including those still in the air. A flight that ends without landing
    // (its item destroyed, its jump killed) stops counting at once.
    int Height() const;
    // Landed items only.
    int Count() const { return static_cast<int>(stack.size()); }
    // Kept while anything is landed or in the air, so a pile of another kind cannot slip its
    // items under one still flying in; None once nothing is carried.
    game::StackType GetStackType() const;
    void SetStackType(game::StackType type) { stackType = type; }
    float stackOffset() const;  // world units: the height of one item of the current kind

    // Takes `child` and flies it onto the top of the pile; it lands 0.3 s later. On a stack
    // carrying nothing (landed or in the air) `type` becomes its kind. Items in the
    // air are aimed at the levels above the landed ones, in the order they were added, and
    // are re-aimed whenever an item below them leaves or drops out of its flight.
    void AddToStack(engine::SceneObject& child, game::StackType type);
    // The top landed item, upright again, handed to the caller; nullptr when none has landed.
    engine::SceneObject* RemoveFromStack();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Update() override;

private:
    // An item on its way up. Its landing point is fixed where the stack was when it left;
    // only its level changes.
    struct Flight {
        engine::ObjectRef item;
        engine::Tween jump;
        engine::Vector3 base{0.0f};  // the stack's world position when the jump started
        float offset = 0.0f;         // world units per level, of the kind it was added as
        int level = 0;               // 1 is just above the stack's own position
    };
    static float OffsetOf(game::StackType type);  // world units per item of that kind
    void ShowTray(bool shown);
    void Land(engine::ObjectRef item);
    void DropFlight(engine::ObjectRef item);
    // Levels follow on from the landed items, in the order the flights started.
    void AimFlights();
    static engine::Vector3 LandingPoint(const Flight& flight, int level);

    game::StackType stackType = game::StackType::None;
    std::vector<engine::ObjectRef> stack;  // landed items, bottom first
    std::vector<Flight> flights;           // items in the air, oldest first
    engine::Vector2 movement{0.0f};
};

}  // namespace game
