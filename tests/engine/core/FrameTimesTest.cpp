#include "engine/core/FrameTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(FrameTimesTest, PercentilesAndBudgetShareOfAKnownSeries) {
    // 1, 2, ... 100 ms: the nearest-rank percentiles are the values themselves, and 16 of
    // the hundred frames made the 16.7 ms budget.
    FrameTimes times;
    for (int milliseconds = 100; milliseconds >= 1; --milliseconds) {  // order does not matter
        times.Add(milliseconds);
    }
    EXPECT_EQ(times.Frames(), 100);
    EXPECT_DOUBLE_EQ(times.Percentile(0.50), 50.0);
    EXPECT_DOUBLE_EQ(times.Percentile(0.95), 95.0);
    EXPECT_DOUBLE_EQ(times.Percentile(0.99), 99.0);
    EXPECT_DOUBLE_EQ(times.Percentile(1.0), 100.0);
    EXPECT_DOUBLE_EQ(times.Percentile(0.0), 1.0) << "the fastest frame, not 0";
    EXPECT_DOUBLE_EQ(times.WithinBudget(), 0.16);
    EXPECT_DOUBLE_EQ(times.MaxMilliseconds(), 100.0);
    EXPECT_DOUBLE_EQ(times.LastMilliseconds(), 1.0);
}

TEST(FrameTimesTest, BudgetEdgeAndBinEdgesCountOnTheLowSide) {
    struct Case {
        double milliseconds;
        bool within;
        double p100;  // the percentile a lone frame reads as: its bin's upper edge, at most itself
    };
    const Case cases[] = {
        {16.7, true, 16.7},      // exactly the budget makes it
        {16.70049, true, 16.7},  // under a microsecond over still reads as the budget
        {16.701, false, 16.701},
        {16.65, true, 16.65},  // mid-bin: the max caps the bin's upper edge
        {0.0, true, 0.0},
    };
    for (const Case& c : cases) {
        FrameTimes times;
        times.Add(c.milliseconds);
        EXPECT_EQ(times.WithinBudget(), c.within ? 1.0 : 0.0) << c.milliseconds;
        EXPECT_NEAR(times.Percentile(1.0), c.p100, 1e-9) << c.milliseconds;
    }
    // Below the top frame, a percentile reads the bin's upper edge.
    FrameTimes times;
    times.Add(16.62);
    times.Add(40.0);
    EXPECT_DOUBLE_EQ(times.Percentile(0.5), 16.7);
}

TEST(FrameTimesTest, StallsAndBrokenClocksNeitherOverflowNorPoisonTheFigures) {
    FrameTimes times;
    times.Add(16.0);
    times.Add(2500.0);  // a stall past the last bin
    times.Add(-3.0);    // a clock that stepped back
    times.Add(std::numeric_limits<double>::quiet_NaN());
    times.Add(1e15);  // would overflow the microsecond count
    EXPECT_EQ(times.Frames(), 5);
    EXPECT_DOUBLE_EQ(times.MaxMilliseconds(), 1e9) << "capped, not kept";
    EXPECT_DOUBLE_EQ(times.WithinBudget(), 0.6) << "16 ms and the two counted as 0";
    EXPECT_DOUBLE_EQ(times.Percentile(0.6), 16.0);
    EXPECT_DOUBLE_EQ(times.Percentile(0.8), 1e9) << "the overflow bin reads as the max";
    EXPECT_TRUE(std::isfinite(times.Percentile(1.0)));

    times.Clear();
    EXPECT_EQ(times.Frames(), 0);
    EXPECT_EQ(times.Percentile(0.95), 0.0);
    EXPECT_EQ(times.WithinBudget(), 0.0);
    EXPECT_EQ(times.MaxMilliseconds(), 0.0);
    EXPECT_EQ(times.ToJson(),
              "{\"frames\":0,\"seconds\":0.000,\"p50\":0.0,\"p95\":0.0,\"p99\":0.0,\"max\":0.0,"
              "\"within60fps\":0.0000,\"histogram\":[]}");
}

TEST(FrameTimesTest, JsonHistogramGroupsWholeMillisecondsAndKeepsStallsInTheLastBucket) {
    FrameTimes times;
    times.Add(16.0);  // (15, 16]
    times.Add(16.2);  // (16, 17]
    times.Add(16.9);
    times.Add(33.4);  // (33, 34]
    times.Add(250.5);
    EXPECT_EQ(
        times.ToJson(),
        "{\"frames\":5,\"seconds\":0.333,\"p50\":16.9,\"p95\":250.5,\"p99\":250.5,\"max\":250.5,"
        "\"within60fps\":0.4000,\"histogram\":[[15,1],[16,2],[33,1],[99,1]]}");
}

}  // namespace
}  // namespace engine
