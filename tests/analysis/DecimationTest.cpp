// Min/max per pixel column keeps every extreme of the range it stands for, and the statistics
// of a visible range are those of exactly that range.
#include "analysis/Decimation.h"

#include <gtest/gtest.h>
#include <vector>

namespace lk::analysis {
namespace {

TEST(MinMaxColumnsTest, EachColumnHoldsTheExtremesOfItsValues) {
    const std::vector<float> values = {0, 5, -3, 2, 9, 1, -8, 4};
    const auto columns = MinMaxColumns(values, 0, 8, 4);
    ASSERT_EQ(columns.size(), 4U);
    EXPECT_EQ(columns[0].low, 0);
    EXPECT_EQ(columns[0].high, 5);
    EXPECT_EQ(columns[1].low, -3);
    EXPECT_EQ(columns[1].high, 2);
    EXPECT_EQ(columns[2].low, 1);
    EXPECT_EQ(columns[2].high, 9);
    EXPECT_EQ(columns[3].low, -8);
    EXPECT_EQ(columns[3].high, 4);
}

TEST(MinMaxColumnsTest, ASpikeSurvivesAnyZoomAndNoValueIsCountedTwice) {
    std::vector<float> values(100000, 0.0F);
    values[77777] = 1000;
    for (const std::size_t columns : {1U, 7U, 640U, 1920U}) {
        const auto ranges = MinMaxColumns(values, 0, 100000, columns);
        int spikes = 0;
        for (const auto& r : ranges) {
            spikes += r.high == 1000 ? 1 : 0;
        }
        EXPECT_EQ(spikes, 1) << columns << " columns";
    }
}

TEST(MinMaxColumnsTest, ZoomedInColumnsWithoutValuesAreEmptyAndTheRangeIsClipped) {
    const std::vector<float> values = {1, 2, 3};
    // Ten columns over indexes 1 to 2: only the columns where an index starts hold a value.
    const auto zoomed = MinMaxColumns(values, 1, 2, 10);
    EXPECT_FALSE(zoomed[0].empty);
    EXPECT_EQ(zoomed[0].high, 2);
    for (std::size_t c = 1; c < 10; ++c) {
        EXPECT_TRUE(zoomed[c].empty) << c;
    }
    // A view reaching past both ends shows only the values there are.
    const auto wide = MinMaxColumns(values, -3, 6, 3);
    EXPECT_TRUE(wide[0].empty);
    EXPECT_EQ(wide[1].low, 1);
    EXPECT_EQ(wide[1].high, 3);
    EXPECT_TRUE(wide[2].empty);
}

TEST(StatisticsTest, MinMaxMeanAndRmsOfTheRange) {
    const std::vector<float> values = {100, 3, -4, 3, -4, 100};
    const auto stats = StatisticsOf(values, 1, 5);
    EXPECT_EQ(stats.count, 4U);
    EXPECT_EQ(stats.min, -4);
    EXPECT_EQ(stats.max, 3);
    EXPECT_DOUBLE_EQ(stats.mean, -0.5);
    EXPECT_DOUBLE_EQ(stats.rms, 3.5355339059327378);
    EXPECT_EQ(StatisticsOf(values, 5, 99).count, 1U);
    EXPECT_EQ(StatisticsOf(values, 6, 9).count, 0U);
}

} // namespace
} // namespace lk::analysis
