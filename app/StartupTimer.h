// Start-up times, logged once each so a benchmark can read them from a real run: from launch
// to the first frame shown, and from the loading scene's fade to the first frame of the scene it
// opens. Fed after every frame is shown; it knows nothing of scenes beyond what it is told.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace app {

class StartupTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit StartupTimer(Clock::time_point launch = Clock::now()) : launch(launch) {}

    // After a frame of `scene` is shown at `now`. `loading`: it is the loading scene;
    // `covering`: its fade to black has begun.
    void FrameShown(const std::string& scene, bool loading, bool covering, Clock::time_point now);
    // Both lines are logged, or the run did not start on the loading scene: nothing left to time.
    bool Done() const { return done; }

private:
    Clock::time_point launch;
    bool firstShown = false;
    bool done = false;
    std::optional<Clock::time_point> fadeBegan;         // first loading frame under the cover
    std::optional<Clock::time_point> lastLoadingFrame;  // the fade's end, as the screen showed it
    std::string loadingName;
};

}  // namespace app
