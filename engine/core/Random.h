// Seeded random numbers that come out the same on every platform and standard library, so a run
// started with --seed replays exactly. xoshiro256** seeded through splitmix64; not for secrets.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1);
    void Seed(uint64_t seed);

    // Uniform over every int from one bound to the other, both included, in either order.
    int Range(int minInclusive, int maxInclusive);
    // Uniform in [min, max] with both ends reachable, in either order.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included, on a grid of 2^-24.
    float Value();
    // Uniform over the disc / ball of radius 1 world unit, rim included, on a grid of 2^-23.
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    // The next 64 raw bits of the stream.
    uint64_t NextBits();

    // The game's source, seeded from --seed at start-up. Not locked: use it from the main thread.
    static Random& Shared();

private:
    uint64_t Below(uint64_t bound);  // uniform in [0, bound), bound > 0
    int64_t LatticeCoordinate();     // uniform in [-2^23, 2^23]

    uint64_t state[4];
};

}  // namespace engine
