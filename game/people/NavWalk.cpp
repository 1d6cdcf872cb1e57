/*
 * Remembers the frame and the outcome of the latest SetDestination call, and judges arrival by
 * weighing them against the agent's own path state.
 */
#include "game/people/NavWalk.h"

#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"

namespace game {

void NavWalk::GoTo(engine::NavAgent* agent, engine::Vector3 point) {
    destinationFrame = engine::Time::FrameCount();
    failed = agent != nullptr && !agent->SetDestination(point);
}

bool NavWalk::Retry(engine::NavAgent& agent) {
    if (failed) {
        // Reads the target back from the agent, which is why no point is stored here;
        // destinationFrame keeps the frame of the GoTo, so a retry does not count as newly given.
        failed = !agent.SetDestination(agent.Destination());
    }
    return !failed;
}

bool NavWalk::GivenThisFrame() const {
    return destinationFrame == engine::Time::FrameCount();
}

bool NavWalk::HasArrived(const engine::NavAgent* agent) const {
    if (agent == nullptr) {
        return true;
    }
    if (failed || agent->PathPending()) {
        return false;
    }
    if (GivenThisFrame() && !agent->HasPath()) {
        return false;
    }
    if (agent->RemainingDistance() > agent->StoppingDistance()) {
        return false;
    }
    return !agent->HasPath() || engine::Vec3::SqrMagnitude(agent->Velocity()) == 0.0f;
}

}  // namespace game
