// A supply of items: machines, tables and the packing table put items on it, laid out in a
// grid of rows and layers, and a player standing on it takes them one per interval onto the
// carried stack, up to the carrier's capacity. Money piles build on it.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "game/core/StackType.h"
#include "game/zones/Interactable.h"

namespace game {

class WobblingStack;

class ObjectPile : public Interactable {
public:
    // Designer fields
    game::StackType stackType = game::StackType::None;  // kind of item on the pile
    int32_t length = 2;                                 // items per row, along world x [>= 1]
    int32_t width = 2;                                  // rows per layer, along world z [>= 1]
    // World units between items along x, between layers along y and between rows along z. The
    // y value becomes the item height of the pile's kind on start (money piles keep theirs).
    engine::Vector3 spacing{0.5f, 0.1f, 0.5f};
    float dropInterval = 0.03f;   // seconds between two items handed to the player [>= 0]
    engine::ObjectRef arrowinde;  // tutorial arrow over the pile

    game::StackType GetStackType() const { return stackType; }
    int Count() const { return static_cast<int>(objects.size()); }
    // The pile's position raised by one layer height per item: where new items fly to first.
    engine::Vector3 PeakPoint() const;

    // Puts `obj` on top and places it at its spot in the grid; its rotation is kept.
    void AddObject(engine::SceneObject& obj);
    // Moves the top item onto `stack` as the pile's kind, without checking kind, capacity or
    // playing a sound (employees check first). Nothing happens on an empty pile.
    void RemoveAndStackObject(WobblingStack& stack);
    // Hands the top item to the player in the zone when the carried kind matches and the
    // carrier has room, counting items still in the air.
    virtual void Drop();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    // The top item, taken off the pile; nullptr when the pile holds none.
    engine::SceneObject* TakeTop();

    std::vector<engine::ObjectRef> objects;  // bottom first; the top is the last added
    engine::Vector3 pileCenter{0.0f};        // offset that centres the grid on the pile
    float dropTimer = 0.0f;                  // seconds toward the next hand-out
};

}  // namespace game
