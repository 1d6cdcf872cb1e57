// Frame wall times of the window: a fixed histogram of 0.1 ms bins, so the share of frames
// that made the 60 fps budget and the percentiles cost nothing per frame but one count. The
// window loop feeds it and clears it when a scene opens; the stats overlay and the run's
// report read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {

class FrameTimes final : public RuntimeService {
public:
    static constexpr double BudgetMilliseconds = 16.7;  // one frame at 60 frames per second
    static constexpr double BinMilliseconds = 0.1;
    // Bins cover (0, 100] ms; a longer frame counts in the last bin and still sets the max.
    static constexpr int BinCount = 1000;

    FrameTimes() = default;
    explicit FrameTimes(Runtime&) {}

    // One frame's wall time, from its start to the next frame's start, in ms. Negative or
    // non-finite times (a clock that went wrong) count as 0.
    void Add(double milliseconds);
    void Clear();

    int64_t Frames() const { return frames; }
    double TotalSeconds() const { return totalMilliseconds / 1000.0; }  // the frames' wall time
    double LastMilliseconds() const { return last; }
    double MaxMilliseconds() const { return max; }
    // The frame time that `fraction` [0, 1] of the frames took at most, to the bin's upper
    // edge (never above the max; the max itself in the last bin); 0 with no frames.
    double Percentile(double fraction) const;
    // Share [0, 1] of the frames that took at most BudgetMilliseconds; 0 with no frames.
    double WithinBudget() const;
    // `"frames":N,"seconds":..,"p50":..,"p95":..,"p99":..,"max":..,"within60fps":..,"histogram":[..]`
    // as one JSON object, times in ms; the histogram lists the whole-millisecond buckets that hold
    // frames, as [m, frames] for frames of (m, m + 1] ms; bucket 99 also holds longer ones.
    std::string ToJson() const;
    // One line for the log: frames, share within budget and the percentiles.
    std::string Summary() const;

private:
    static int BinOf(double milliseconds);

    std::array<int64_t, BinCount> bins{};
    int64_t frames = 0;
    int64_t withinBudget = 0;
    double totalMilliseconds = 0.0;
    double last = 0.0;
    double max = 0.0;
};

}  // namespace engine
