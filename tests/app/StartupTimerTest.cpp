// The start-up lines a benchmark reads from the log: each logged once, with the times between
// the frames it was told of.
#include <gtest/gtest.h>

#include <chrono>

#include "app/StartupTimer.h"
#include "engine/core/Log.h"

namespace {

using app::StartupTimer;
using namespace std::chrono_literals;

// Only Info lines are kept, in the order they were logged, so comparing the whole vector also
// catches a line that is repeated, extra or out of order, while lines at other levels can't fail a
// test.
std::vector<std::string> InfoLines(const engine::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : capture.Lines()) {
        if (line.level == engine::LogLevel::Info) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

TEST(StartupTimer, TimesTheLoadingScenesFirstFrameAndItsFadeIntoTheRestaurant) {
    engine::LogCapture capture;
    // A fixed time point plus offsets stands in for the clock, so the expected milliseconds are
    // exact and no test waits.
    const StartupTimer::Clock::time_point launch{};
    StartupTimer startup(launch);
    startup.FrameShown("Loading", true, false, launch + 250ms);
    startup.FrameShown("Loading", true, false, launch + 266ms);
    startup.FrameShown("Loading", true, true, launch + 12'000ms);  // the fade begins
    startup.FrameShown("Loading", true, true, launch + 12'016ms);
    startup.FrameShown("Loading", true, true, launch + 13'000ms);  // fully black
    EXPECT_FALSE(startup.Done());
    // The fade is timed from the first frame with the second flag set, 13080 - 12000 = 1080 ms,
    // and the gap from the last Loading frame, 13080 - 13000 = 80 ms.
    startup.FrameShown("Restaurant01", false, false, launch + 13'080ms);
    EXPECT_TRUE(startup.Done());
    // A later change of restaurant is no start-up.
    startup.FrameShown("Loading", true, true, launch + 20'000ms);
    startup.FrameShown("Restaurant02", false, false, launch + 21'000ms);
    EXPECT_EQ(InfoLines(capture),
              (std::vector<std::string>{
                  "Start-up: first frame of Loading after 250 ms",
                  "Start-up: first frame of Restaurant01 after 1080 ms from the fade (80 ms after "
                  "the last frame of Loading)"}));
}

TEST(StartupTimer, ARunOpenedOnARestaurantTimesOnlyItsFirstFrame) {
    engine::LogCapture capture;
    const StartupTimer::Clock::time_point launch{};
    StartupTimer startup(launch);
    // With no Loading frame before it, the restaurant's frame is timed from the launch and
    // finishes the timer at once.
    startup.FrameShown("Restaurant01", false, false, launch + 300ms);
    EXPECT_TRUE(startup.Done());
    startup.FrameShown("Restaurant02", false, false, launch + 900ms);
    EXPECT_EQ(InfoLines(capture),
              (std::vector<std::string>{"Start-up: first frame of Restaurant01 after 300 ms"}));
}

}  // namespace
