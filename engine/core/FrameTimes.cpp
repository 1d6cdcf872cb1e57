#include "engine/core/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr int BinsPerMillisecond = 10;
constexpr int64_t MicrosecondsPerBin = 100;

std::string FormatMilliseconds(double milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", milliseconds);
    return text;
}

}  // namespace

int FrameTimes::BinOf(double milliseconds) {
    // Bin b holds (b, b + 1] tenths of a millisecond, so a time on a bin edge, 16.7 ms among
    // them, counts as within it; whole microseconds keep the edges exact.
    const int64_t microseconds = std::llround(milliseconds * 1000.0);
    const int64_t bin = (microseconds + MicrosecondsPerBin - 1) / MicrosecondsPerBin - 1;
    return static_cast<int>(std::clamp<int64_t>(bin, 0, BinCount - 1));
}

void FrameTimes::Add(double milliseconds) {
    if (!std::isfinite(milliseconds) || milliseconds < 0.0) {
        milliseconds = 0.0;
    }
    // Far past any bin, and small enough that the microsecond count cannot overflow.
    milliseconds = std::min(milliseconds, 1e9);
    ++bins[static_cast<size_t>(BinOf(milliseconds))];
    ++frames;
    if (std::llround(milliseconds * 1000.0) <= std::llround(BudgetMilliseconds * 1000.0)) {
        ++withinBudget;
    }
    last = milliseconds;
    totalMilliseconds += milliseconds;
    max = std::max(max, milliseconds);
}

void FrameTimes::Clear() {
    bins.fill(0);
    frames = 0;
    withinBudget = 0;
    totalMilliseconds = 0.0;
    last = 0.0;
    max = 0.0;
}

double FrameTimes::Percentile(double fraction) const {
    if (frames == 0) {
        return 0.0;
    }
    // Nearest rank: the smallest time that at least `fraction` of the frames took at most.
    const double wanted = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(frames));
    const int64_t rank = std::max<int64_t>(1, static_cast<int64_t>(wanted));
    int64_t seen = 0;
    for (int bin = 0; bin < BinCount; ++bin) {
        seen += bins[static_cast<size_t>(bin)];
        if (seen >= rank) {
            // The last bin also holds every longer frame: only the max bounds it.
            return bin == BinCount - 1
                       ? max
                       : std::min(static_cast<double>(bin + 1) / BinsPerMillisecond, max);
        }
    }
    return max;
}

double FrameTimes::WithinBudget() const {
    return frames == 0 ? 0.0 : static_cast<double>(withinBudget) / static_cast<double>(frames);
}

std::string FrameTimes::ToJson() const {
    char share[32];
    std::snprintf(share, sizeof share, "%.4f", WithinBudget());
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", TotalSeconds());
    std::string json = "{\"frames\":" + std::to_string(frames) + ",\"seconds\":" + seconds +
                       ",\"p50\":" + FormatMilliseconds(Percentile(0.50)) +
                       ",\"p95\":" + FormatMilliseconds(Percentile(0.95)) +
                       ",\"p99\":" + FormatMilliseconds(Percentile(0.99)) +
                       ",\"max\":" + FormatMilliseconds(max) + ",\"within60fps\":" + share +
                       ",\"histogram\":[";
    bool first = true;
    for (int bucket = 0; bucket * BinsPerMillisecond < BinCount; ++bucket) {
        int64_t count = 0;
        for (int bin = bucket * BinsPerMillisecond; bin < (bucket + 1) * BinsPerMillisecond;
             ++bin) {
            count += bins[static_cast<size_t>(bin)];
        }
        if (count > 0) {
            json +=
                (first ? "[" : ",[") + std::to_string(bucket) + "," + std::to_string(count) + "]";
            first = false;
        }
    }
    return json + "]}";
}

std::string FrameTimes::Summary() const {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%lld frames, %.1f%% within %.1f ms (60 fps); p50 %.1f, p95 %.1f, p99 %.1f, "
                  "max %.1f ms",
                  static_cast<long long>(frames), WithinBudget() * 100.0, BudgetMilliseconds,
                  Percentile(0.50), Percentile(0.95), Percentile(0.99), max);
    return line;
}

}  // namespace engine
