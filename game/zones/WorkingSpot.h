// The place where the player works a station (the register): while the player stands on it
// the station counts as staffed and its floor marker turns green; it is red once the player
// has left.
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/SceneObject.h"
#include "game/zones/Interactable.h"

namespace game {

class WorkingSpot : public Interactable {
public:
    // Designer fields
    // The marker: an interface image (its colour is set) or a model (its tint is set; a white
    // model shows the colour as it is).
    engine::ObjectRef indicatorImage;

    // The player stands in the spot.
    bool HasWorker() const { return player() != nullptr; }

    void OnPlayerEnter() override;
    void OnPlayerExit() override;

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;

private:
    void ColourMarker(engine::Color colour) const;
};

}  // namespace game
