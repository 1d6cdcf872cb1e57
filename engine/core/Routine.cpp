#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // Exceptions never cross the frame loop: the routine ends and the game goes on.
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("A routine stopped with an error: ") + error.what());
    } catch (...) {
        Log::Error("A routine stopped with an unknown error.");
    }
}

bool RoutineHandle::IsRunning() const {
    return id != 0 && Runtime::Exists() && Runtime::Current().IsRoutineRunning(id);
}

namespace detail {
void StampWait(RoutineWait& wait, WaitKind kind, double seconds) {
    const Clock& clock = Runtime::Current().GetClock();
    wait.kind = kind;
    wait.suspendedFrame = clock.frameCount;
    wait.resumeAt = clock.time + seconds;
    wait.condition = nullptr;
}
}  // namespace detail

}  // namespace engine
