// A body the crowd's agents steer around and are pushed out of, but which the crowd never moves:
// the player. Each navigation step puts it where its object is, with the velocity of the object's
// movement since the last step, so agents see it coming.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Navigation;

class NavAvoidance final : public Behaviour {
public:
    NavAvoidance();
    ~NavAvoidance() override;

    float Radius() const { return radius; }  // world units
    void SetRadius(float value) { radius = value; }

    void DeclareFields(FieldVisitor& fields) override;
    void OnDisable() override;

private:
    friend class NavWorld;

    // Designer fields
    float radius = 0.35f;  // world units [Limits: > 0]

    Navigation* navigation = nullptr;
    int crowdIndex = -1;         // slot in the crowd while it takes part, else -1
    Vector3 lastPosition{0.0f};  // world position at the last step
};

}  // namespace engine
