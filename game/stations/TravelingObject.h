// A machine decoration that follows the points of a Waypoints object in 5 s, turning one
// somersault halfway, and starts over from where it began. The decorations of one machine set
// off one second apart, by their place among their siblings.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class Waypoints;

class TravelingObject : public engine::Behaviour {
public:
    // Designer fields
    engine::Ref<Waypoints> waypoints;  // the path; at least one point

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;

private:
    engine::Routine SetOff();
    // One trip along the path; its completion puts it back and starts the next.
    void Travel();

    engine::Ref<engine::MeshRenderer> meshRenderer;  // its own, found on start
    engine::Vector3 originalPosition{0.0f};          // world, recorded on start
};

}  // namespace game
