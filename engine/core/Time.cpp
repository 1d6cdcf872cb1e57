/*
 * Free functions that read and change the current runtime's clock, fetched anew through Now_() on
 * each call, so no state is held here.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine::Time {

namespace {
Clock& Now_() {
    return Runtime::Current().GetClock();
}
}  // namespace

float DeltaTime() {
    return Now_().deltaTime;
}
float UnscaledDeltaTime() {
    return Now_().unscaledDeltaTime;
}
float TimeScale() {
    return Now_().timeScale;
}
void SetTimeScale(float scale) {
    // -0.5 is stored as 0. NaN also gives 0, because the comparison fails and std::max then
    // returns its first argument.
    Now_().timeScale = std::max(0.0f, scale);
}
double Now() {
    return Now_().time;
}
double UnscaledNow() {
    return Now_().unscaledTime;
}
int64_t FrameCount() {
    return Now_().frameCount;
}
int TargetFrameRate() {
    return Now_().targetFrameRate;
}
void SetTargetFrameRate(int framesPerSecond) {
    Now_().targetFrameRate = framesPerSecond;
}
bool VSync() {
    return Now_().vSync;
}
void SetVSync(bool on) {
    Now_().vSync = on;
}

}  // namespace engine::Time
