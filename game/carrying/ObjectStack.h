// A counter or table column that takes items of its kind off the player's carried stack, one
// per interval, up to a limit its station sets; the station then uses them. The first item
// ever put on one ends the tutorial arrows for good (stored setting "flags").
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "game/core/StackType.h"
#include "game/zones/Interactable.h"

namespace game {

class ObjectStack : public Interactable {
public:
    // The stack that started last, whose arrow the tutorial shows; nullptr once it is gone.
    static ObjectStack* instance() { return current.Get(); }
    // Stored setting: 0 (or absent) while the tutorial runs, 1 once an item reached a stack.
    static constexpr const char* TutorialKey = "flags";

    // Designer fields
    game::StackType stackType = game::StackType::None;  // kind of item it takes
    float stackInterval = 0.05f;                        // seconds between two takes [>= 0]
    engine::ObjectRef arrowind;                         // tutorial arrow over the stack

    // Most items it holds; set by the owning station. 0 takes nothing.
    int32_t MaxStack = 0;

    game::StackType GetStackType() const { return stackType; }
    int Count() const { return static_cast<int>(objects.size()); }
    bool IsFull() const { return Count() >= MaxStack; }

    // Puts `obj` on top: it jumps to its level in 0.3 s. Ends the tutorial.
    void AddToStack(engine::SceneObject& obj);
    // The top item, stopped where it is if still jumping in, handed to the caller; nullptr
    // when empty.
    engine::SceneObject* RemoveFromStack();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void Update() override;

private:
    static engine::Ref<ObjectStack> current;

    std::vector<engine::ObjectRef> objects;  // bottom first
    float stackOffset = 0.0f;                // world units: height of one item, set on start
    float stackTimer = 0.0f;                 // seconds toward the next take
};

}  // namespace game
