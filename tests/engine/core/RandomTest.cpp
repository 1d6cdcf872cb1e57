/*
 * Checks the random source from two sides: that a seed fixes the sequence exactly, and that the
 * draws are in range and evenly spread. The statistical tests use fixed seeds, so they give the
 * same result on each run and their tolerances cannot fail by chance. A change in how draws are
 * made from the bits can therefore break the pinned values and shift the counts. The tests use
 * their own sources, except the last, which reseeds the shared one.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random first(123);
    Random second(123);
    Random other(124);
    // One difference anywhere in the 200 draws is enough, since two streams may agree on a single
    // value.
    bool otherDiffers = false;
    for (int i = 0; i < 200; ++i) {
        const uint64_t bits = first.NextBits();
        EXPECT_EQ(bits, second.NextBits());
        otherDiffers = otherDiffers || bits != other.NextBits();
    }
    EXPECT_TRUE(otherDiffers);

    // Reseeding a used source restarts it, across every kind of draw.
    first.Seed(9);
    // Different kinds of draw may use up the stream at different rates, so the replay below has to
    // repeat them in this same order.
    const int range = first.Range(0, 1000);
    const float value = first.Value();
    const Vector2 disc = first.InsideUnitCircle();
    first.Seed(9);
    EXPECT_EQ(first.Range(0, 1000), range);
    EXPECT_EQ(first.Value(), value);
    EXPECT_EQ(first.InsideUnitCircle(), disc);
}

// Pinned so a recorded --seed run replays the same on every platform and after refactors.
TEST(RandomTest, MatchesTheReferenceStream) {
    Random bits(1);
    EXPECT_EQ(bits.NextBits(), 0xb3f2af6d0fc710c5ULL);
    EXPECT_EQ(bits.NextBits(), 0x853b559647364cea);
    EXPECT_EQ(bits.NextBits(), 0x92f89756082a4514);

    // Pins the mapping from bits to a range as well as the bits: another way of reducing to 1..6
    // would change these rolls even with the same stream.
    Random dice(42);
    std::vector<int> rolls;
    for (int i = 0; i < 10; ++i) {
        rolls.push_back(dice.Range(1, 6));
    }
    EXPECT_EQ(rolls, (std::vector<int>{1, 1, 6, 6, 5, 1, 5, 4, 5, 6}));

    Random values(7);
    // Compared exactly, so even a change in the last bit of the conversion to float is caught.
    EXPECT_EQ(values.Value(), 0.9968627095222473f);
    EXPECT_EQ(values.Value(), 0.04244798421859741f);
    EXPECT_EQ(values.Value(), 0.3516685366630554f);
}

TEST(RandomTest, IntRangeHitsEveryValueIncludingBothEnds) {
    struct Case {
        int first;
        int second;
        int low;
        int high;
    };
    // Bounds may come in either order, and both belong to the range. The cases next to INT_MAX and
    // INT_MIN catch arithmetic that steps past the end of int.
    const std::vector<Case> cases = {
        {0, 3, 0, 3},
        {3, 0, 0, 3},
        {-2, 2, -2, 2},
        {5, 5, 5, 5},
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 2},
    };
    Random random(2024);
    for (const Case& c : cases) {
        std::map<int, int> counts;
        // Scaled to the width so each value is expected 1000 times: 0 to 3 has four values and
        // gets 4000 draws.
        const int draws = 1000 * (c.high - c.low + 1);
        for (int i = 0; i < draws; ++i) {
            const int value = random.Range(c.first, c.second);
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            ++counts[value];
        }
        // Every value, ends included, shows up about equally often.
        ASSERT_EQ(counts.size(), static_cast<size_t>(c.high - c.low + 1))
            << c.first << ", " << c.second;
        for (const auto& [value, count] : counts) {
            // For four values the standard deviation is about 27, so a margin of 100 is wide
            // enough for an even source and still shows a clear bias.
            EXPECT_NEAR(count, 1000, 100) << value << " in " << c.first << ", " << c.second;
        }
    }

    // The whole int range neither overflows nor leans to one side.
    int negatives = 0;
    for (int i = 0; i < 1000; ++i) {
        // The range holds 2^32 values, a width that does not itself fit in 32 bits.
        negatives += random.Range(INT_MIN, INT_MAX) < 0 ? 1 : 0;
    }
    EXPECT_NEAR(negatives, 500, 80);
}

TEST(RandomTest, FloatDrawsStayInRange) {
    Random random(77);
    double valueSum = 0.0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        valueSum += value;

        const float forward = random.Range(-2.5f, 4.0f);
        ASSERT_GE(forward, -2.5f);
        ASSERT_LE(forward, 4.0f);
        // Reversed float bounds are accepted too, as for integers.
        const float reversed = random.Range(0.3f, 0.1f);
        ASSERT_GE(reversed, 0.1f);
        ASSERT_LE(reversed, 0.3f);
    }
    EXPECT_NEAR(valueSum / draws, 0.5, 0.01);
    // An empty interval has to return its one value exactly.
    EXPECT_EQ(random.Range(1.25f, 1.25f), 1.25f);
    // The width, twice FLT_MAX, overflows a float to infinity, so computing high minus low in
    // float would fail here.
    EXPECT_TRUE(std::isfinite(random.Range(-FLT_MAX, FLT_MAX)));
}

TEST(RandomTest, DiscAndBallPointsAreInsideAndEvenlySpread) {
    Random random(5);
    const int draws = 20000;
    Vector2 discSum(0.0f);
    Vector3 ballSum(0.0f);
    int discNearCentre = 0;
    int ballNearCentre = 0;
    for (int i = 0; i < draws; ++i) {
        const Vector2 disc = random.InsideUnitCircle();
        const Vector3 ball = random.InsideUnitSphere();
        ASSERT_LE(glm::length(disc), 1.0f);
        ASSERT_LE(glm::length(ball), 1.0f);
        discSum += disc;
        ballSum += ball;
        discNearCentre += glm::length(disc) < 0.5f ? 1 : 0;
        ballNearCentre += glm::length(ball) < 0.5f ? 1 : 0;
    }
    // Points spread evenly around the centre cancel out, so a mean away from zero would reveal a
    // lean to one side.
    EXPECT_LT(glm::length(discSum / static_cast<float>(draws)), 0.02f);
    EXPECT_LT(glm::length(ballSum / static_cast<float>(draws)), 0.02f);
    // Even density puts a quarter of the disc and an eighth of the ball within half the radius;
    // picking the radius uniformly would put half of both there.
    EXPECT_NEAR(discNearCentre / static_cast<double>(draws), 0.25, 0.015);
    EXPECT_NEAR(ballNearCentre / static_cast<double>(draws), 0.125, 0.015);
}

TEST(RandomTest, SharedIsOneSourceSeededLikeAnyOther) {
    Random& shared = Random::Shared();
    // Compares addresses, as two equal copies would pass a comparison of values.
    EXPECT_EQ(&shared, &Random::Shared());
    shared.Seed(31);
    Random fresh(31);
    EXPECT_EQ(shared.NextBits(), fresh.NextBits());
    // The shared source outlives this test, so it is left at a fixed seed and not partway through
    // the sequence used here.
    shared.Seed(1);
}

}  // namespace
}  // namespace engine
