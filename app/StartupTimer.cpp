#include "app/StartupTimer.h"

#include <cmath>

#include "engine/core/Log.h"

namespace app {

namespace {

long long Milliseconds(StartupTimer::Clock::duration elapsed) {
    return std::llround(std::chrono::duration<double, std::milli>(elapsed).count());
}

}  // namespace

void StartupTimer::FrameShown(const std::string& scene, bool loading, bool covering,
                              Clock::time_point now) {
    if (done) {
        return;
    }
    if (!firstShown) {
        firstShown = true;
        engine::Log::Info("Start-up: first frame of " + scene + " after " +
                          std::to_string(Milliseconds(now - launch)) + " ms");
        // A run opened on a restaurant has no fade of the loading scene to time.
        if (!loading) {
            done = true;
            return;
        }
    }
    if (loading) {
        loadingName = scene;
        if (covering && !fadeBegan) {
            fadeBegan = now;
        }
        lastLoadingFrame = now;
        return;
    }
    // The loading scene opened this one; without a fade seen, its last frame is where it began.
    const Clock::time_point from = fadeBegan.value_or(*lastLoadingFrame);
    engine::Log::Info("Start-up: first frame of " + scene + " after " +
                      std::to_string(Milliseconds(now - from)) + " ms from the fade (" +
                      std::to_string(Milliseconds(now - *lastLoadingFrame)) +
                      " ms after the last frame of " + loadingName + ")");
    done = true;
}

}  // namespace app
