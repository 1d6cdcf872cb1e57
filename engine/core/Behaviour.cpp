/*
 * Passes a behaviour's routines, delayed calls and enabled changes on to the current Runtime.
 * Delayed calls of different behaviours share one list there, so lookups match both owner and
 * name.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Runtime.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    // Set before the refresh, which receives only the behaviour and must find the new value.
    enabled = value;
    Runtime::Current().RefreshLifecycle(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled && !IsDestroyed() && Owner().ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Runtime::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    Runtime::Current().StopRoutine(handle.id);
}

void Behaviour::StopAllRoutines() {
    Runtime::Current().StopRoutinesOf(*this);
}

void Behaviour::Invoke(const std::string& name, float delaySeconds, std::function<void()> action) {
    Runtime& runtime = Runtime::Current();
    // Stored as an absolute time: at clock time 10, a delay of 2.5 gives 12.5. Repeated names are
    // queued separately.
    runtime.delayedCalls.push_back(
        {this, name, runtime.clock.time + delaySeconds, std::move(action)});
}

void Behaviour::CancelInvoke(const std::string& name) {
    for (auto& call : Runtime::Current().delayedCalls) {
        if (call.owner == this && call.name == name) {
            // Marked, not erased, so the loop's iteration stays valid and goes on to later calls
            // with the same name.
            call.cancelled = true;
        }
    }
}

bool Behaviour::IsInvoking(const std::string& name) const {
    for (const auto& call : Runtime::Current().delayedCalls) {
        if (call.owner == this && call.name == name && !call.cancelled) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
