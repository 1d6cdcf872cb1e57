// Seeded random numbers: xoshiro256** with integer-only mapping where the result must replay.
#include "engine/core/Random.h"

#include <algorithm>
#include <bit>

// A fused multiply-add rounds differently from a multiply then add, which would change results
// between builds. GCC in ISO mode does not fuse; clang would, unless told not to.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace engine {

namespace {

// Disc and ball points are drawn on a grid of 2^-23 so the inside test is exact integer maths;
// every grid coordinate is also exact as a float.
constexpr int64_t LatticeScale = int64_t{1} << 23;
constexpr float LatticeStep = 1.0f / static_cast<float>(LatticeScale);

// Value() uses the 2^24 + 1 points k / 2^24: evenly spaced, all exact, 0 and 1 both included.
constexpr uint64_t ValueSteps = uint64_t{1} << 24;

uint64_t SplitMix64(uint64_t& counter) {
    uint64_t z = (counter += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(uint64_t seed) {
    Seed(seed);
}

void Random::Seed(uint64_t seed) {
    // splitmix64 spreads nearby seeds apart and never yields the all-zero state xoshiro forbids.
    uint64_t counter = seed;
    for (uint64_t& word : state) {
        word = SplitMix64(counter);
    }
}

uint64_t Random::NextBits() {
    const uint64_t result = std::rotl(state[1] * 5, 7) * 9;
    const uint64_t shifted = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = std::rotl(state[3], 45);
    return result;
}

uint64_t Random::Below(uint64_t bound) {
    // The lowest (2^64 mod bound) draws would make small results likelier; draw again instead.
    const uint64_t rejectBelow = (0 - bound) % bound;
    for (;;) {
        const uint64_t bits = NextBits();
        if (bits >= rejectBelow) {
            return bits % bound;
        }
    }
}

int Random::Range(int minInclusive, int maxInclusive) {
    const int64_t low = std::min(minInclusive, maxInclusive);
    const int64_t high = std::max(minInclusive, maxInclusive);
    // At most 2^32 values, so the count fits and low + offset never overflows int64.
    const uint64_t count = static_cast<uint64_t>(high - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>(Below(count)));
}

float Random::Range(float min, float max) {
    // In double so that max - min cannot overflow; clamped because rounding may step past a bound.
    const double low = std::min(min, max);
    const double high = std::max(min, max);
    const double value = static_cast<double>(min) + (static_cast<double>(max) - min) * Value();
    return static_cast<float>(std::clamp(value, low, high));
}

float Random::Value() {
    return static_cast<float>(Below(ValueSteps + 1)) / static_cast<float>(ValueSteps);
}

int64_t Random::LatticeCoordinate() {
    return static_cast<int64_t>(Below(2 * LatticeScale + 1)) - LatticeScale;
}

Vector2 Random::InsideUnitCircle() {
    // Rejection on the integer grid: the square-root method needs sin and cos, whose last bits
    // differ between maths libraries.
    for (;;) {
        const int64_t x = LatticeCoordinate();
        const int64_t y = LatticeCoordinate();
        if (x * x + y * y <= LatticeScale * LatticeScale) {
            return Vector2(static_cast<float>(x), static_cast<float>(y)) * LatticeStep;
        }
    }
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        const int64_t x = LatticeCoordinate();
        const int64_t y = LatticeCoordinate();
        const int64_t z = LatticeCoordinate();
        if (x * x + y * y + z * z <= LatticeScale * LatticeScale) {
            return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) *
                   LatticeStep;
        }
    }
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace engine
