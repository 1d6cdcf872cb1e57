// Frame time of the running game: scaled and unscaled, time scale, frame count, and the
// frame-rate settings the window loop honours.
#pragma once

#include <cstdint>

namespace engine {

struct Clock {
    float deltaTime = 0.0f;          // seconds, scaled
    float unscaledDeltaTime = 0.0f;  // seconds
    float timeScale = 1.0f;          // [0, +inf)
    double time = 0.0;               // scaled seconds since the run began
    double unscaledTime = 0.0;       // seconds since the run began
    int64_t frameCount = 0;          // frames begun so far
    int targetFrameRate = 60;        // frames per second; <= 0: as fast as possible
    bool vSync = true;
};

// Read access for game code; writes go through the setters.
namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float TimeScale();
void SetTimeScale(float scale);  // negative values are clamped to 0
double Now();                    // scaled seconds since the run began
double UnscaledNow();
int64_t FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
bool VSync();
void SetVSync(bool on);
}  // namespace Time

}  // namespace engine
