// A character that walks the navigation mesh. While it is active and enabled it takes part in the
// crowd (joining at its object's position snapped to the mesh); every navigation step writes the
// crowd's result into its object: world position (height from the mesh) and a yaw turned toward
// the velocity at the agent's angular speed.
//
// Arrival: once within its stopping distance of the destination (with 0: on reaching it) the
// agent brakes to a standstill whose Velocity() is exactly zero, then drops its path. So
//   !PathPending() && RemainingDistance() <= StoppingDistance()
//       && (!HasPath() || Velocity() is exactly zero)
// becomes true after the walk plus at most speed / acceleration seconds of braking, and stays
// true until the next SetDestination. An agent kept from its goal by others standing on it
// (no closer than two radii for a second) arrives where it is rather than pushing forever.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Navigation;

class NavAgent final : public Behaviour {
public:
    NavAgent();
    ~NavAgent() override;

    // Destination
    // Walks to the point of the mesh nearest `point`; when that cannot be reached, as close as the
    // mesh allows, then stands still (arrived). Before the agent is on the mesh (inactive, or the
    // mesh not yet built) the point is kept and used when it joins. The same point again while
    // walking there or resting where it arrived changes nothing, so calling this every frame is
    // fine. False only when there is a mesh and no path could be made (logged).
    bool SetDestination(Vector3 point);
    Vector3 Destination() const { return destination; }  // the point last given
    // Drops the path; the agent brakes to rest.
    void ResetPath();
    // A destination waits for the agent to join the mesh.
    bool PathPending() const;
    // Walking or braking toward a destination; false once at rest after arriving.
    bool HasPath() const;
    // World units along the path still to walk; 0 without a path; while pending, the straight
    // distance. Far from the end it counts the next few corners, then a straight line.
    float RemainingDistance() const;
    // World units per second; exactly zero at rest.
    Vector3 Velocity() const;
    // Taking part in the crowd.
    bool IsOnMesh() const { return crowdIndex >= 0; }

    // A stopped agent brakes to rest and keeps its path; it walks on when started again.
    void SetStopped(bool value) { stopped = value; }
    bool IsStopped() const { return stopped; }
    // Puts the agent at the point of the mesh nearest `position`, at rest and without a path.
    // Off the mesh it just moves the object (it joins there). False when nothing is near.
    bool Warp(Vector3 position);

    // Movement settings
    float Speed() const { return speed; }  // world units per second
    void SetSpeed(float value) { speed = value; }
    float Acceleration() const { return acceleration; }  // world units per second squared
    void SetAcceleration(float value) { acceleration = value; }
    float AngularSpeed() const { return angularSpeed; }  // degrees per second
    void SetAngularSpeed(float value) { angularSpeed = value; }
    float StoppingDistance() const { return stoppingDistance; }  // world units
    void SetStoppingDistance(float value) { stoppingDistance = value; }
    float Radius() const { return radius; }  // world units
    void SetRadius(float value) { radius = value; }
    float Height() const { return height; }  // world units
    void SetHeight(float value) { height = value; }
    // Slows down on the approach so as to stop at the stopping distance; without it the agent
    // walks at full speed and halts at once.
    bool AutoBraking() const { return autoBraking; }
    void SetAutoBraking(bool value) { autoBraking = value; }

    void DeclareFields(FieldVisitor& fields) override;
    void OnDisable() override;

private:
    friend class NavWorld;
    enum class Motion : uint8_t {
        Idle,     // no path: at rest, or braking after ResetPath
        Walking,  // following its path
        Braking,  // arrived, coming to rest with the path kept
    };

    // Designer fields
    float speed = 3.5f;             // world units per second [Limits: >= 0]
    float acceleration = 8.0f;      // world units per second squared [Limits: > 0]
    float angularSpeed = 120.0f;    // degrees per second [Limits: >= 0]
    float stoppingDistance = 0.0f;  // world units [Limits: >= 0]
    float radius = 0.3f;            // world units [Limits: > 0]
    float height = 1.8f;            // world units [Limits: > 0]
    bool autoBraking = true;

    // Crowd state, kept by NavWorld
    Navigation* navigation = nullptr;
    int crowdIndex = -1;  // slot in the crowd while on the mesh, else -1
    Motion motion = Motion::Idle;
    bool stopped = false;
    bool destinationQueued = false;  // set while off the mesh, planned on joining
    bool pathTruncated = false;      // the path ends short of the goal: plan the rest there
    bool restedAtGoal = false;       // came to rest by arriving at `destination`
    bool warnedOffMesh = false;
    Vector3 destination{0.0f};
    Vector3 placedAt{0.0f};     // world position written at the last step
    float remaining = 0.0f;     // world units along the path, as of the last step
    float progressMark = 0.0f;  // remaining distance when it last got closer, world units
    float stuckSeconds = 0.0f;  // since then
};

}  // namespace engine
