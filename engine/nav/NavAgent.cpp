/*
 * Connects the agent component to the navigation service's world, which does the planning and
 * moving. The agent registers on construction and unregisters on destruction; in between, commands
 * go on to that world, while queries mix its answers with state kept on the agent. Built without a
 * runtime, the agent has no service, and commands do nothing or return false.
 */
#include "engine/nav/NavAgent.h"

#include "engine/content/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(NavAgent);

NavAgent::NavAgent() {
    if (Runtime::Exists()) {
        navigation = &Runtime::Current().GetService<Navigation>();
        navigation->world->Register(*this);
    }
}

NavAgent::~NavAgent() {
    if (navigation != nullptr) {
        navigation->world->Unregister(*this);
    }
}

void NavAgent::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("speed", speed);
    fields.Field("acceleration", acceleration);
    fields.Field("angularSpeed", angularSpeed);
    fields.Field("stoppingDistance", stoppingDistance);
    fields.Field("radius", radius);
    fields.Field("height", height);
    fields.Field("autoBraking", autoBraking);
}

void NavAgent::OnDisable() {
    // Leaves the crowd but stays registered; only the destructor ends that.
    if (navigation != nullptr) {
        navigation->world->Leave(*this);
    }
}

bool NavAgent::SetDestination(Vector3 point) {
    // Also refuses a destroyed agent, which a caller may still hold.
    if (navigation == nullptr || IsDestroyed()) {
        return false;
    }
    return navigation->world->SetDestination(*this, point);
}

void NavAgent::ResetPath() {
    if (navigation != nullptr) {
        navigation->world->ResetPath(*this);
    }
}

bool NavAgent::PathPending() const {
    return destinationQueued ||
           (navigation != nullptr && navigation->world->IsCrowdPlanning(*this));
}

bool NavAgent::HasPath() const {
    // Braking counts as having a path, so this stays true until the agent is at rest.
    return IsOnMesh() && motion != Motion::Idle;
}

float NavAgent::RemainingDistance() const {
    if (destinationQueued) {
        return Vec3::Distance(GetTransform().Position(), destination);
    }
    // The stored distance dates from the last navigation step, so it does not change between
    // steps.
    return HasPath() ? remaining : 0.0f;
}

Vector3 NavAgent::Velocity() const {
    return navigation != nullptr ? navigation->world->Velocity(*this) : Vec3::Zero;
}

bool NavAgent::Warp(Vector3 position) {
    if (navigation == nullptr || IsDestroyed()) {
        return false;
    }
    return navigation->world->Warp(*this, position);
}

}  // namespace engine
