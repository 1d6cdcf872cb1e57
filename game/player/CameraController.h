// Keeps the camera at a fixed offset from the player (or another target), measured at start.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace game {

class CameraController : public engine::Behaviour {
public:
    engine::ObjectRef target;  // the player when left unset
    engine::Vector3 Offset() const { return offset; }

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Vector3 offset{0.0f};
};

}  // namespace game
