// Drawing many values on few pixels: the smallest and largest value of each pixel column, and
// the statistics of a visible range. Used by the data viewer's plot.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace lk::analysis {

struct ColumnRange {
    float low = 0;
    float high = 0;
    bool empty = true; // no value falls into this column
};

// Splits the index range [first, last) of values into `columns` equal columns and gives each
// column's minimum and maximum. The range is clipped to the values; fractional bounds select
// the values whose index lies in [bound, next bound). O(values in range + columns).
std::vector<ColumnRange> MinMaxColumns(std::span<const float> values, double first, double last,
                                       std::size_t columns);

struct RangeStatistics {
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double rms = 0;
};

// Statistics of values[begin, end), clipped to the values.
RangeStatistics StatisticsOf(std::span<const float> values, std::size_t begin, std::size_t end);

} // namespace lk::analysis
