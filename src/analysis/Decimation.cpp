/*
 * Reduces a long series to the minimum and maximum of each pixel column, and computes count, min,
 * max, mean and RMS over an index range. Both functions clip their ranges to the span and return
 * default results when nothing is left.
 */
#include "analysis/Decimation.h"

#include <algorithm>
#include <cmath>

namespace lk::analysis {

std::vector<ColumnRange> MinMaxColumns(std::span<const float> values, double first, double last,
                                       std::size_t columns) {
    std::vector<ColumnRange> result(columns);
    // No columns, no values, or a range that is empty, reversed or NaN leave every column empty;
    // the negated test also catches NaN.
    if (columns == 0 || values.empty() || !(last > first)) {
        return result;
    }
    const double perColumn = (last - first) / static_cast<double>(columns);
    const auto size = static_cast<double>(values.size());
    // Index where column c starts: the first whole index at or after its bound.
    const auto boundary = [&](std::size_t c) {
        // Example: first 0, last 10 and 4 columns give bounds ceil(0, 2.5, 5, 7.5, 10), which are
        // 0, 3, 5, 8 and 10. The columns then take [0,3), [3,5), [5,8) and [8,10). Clamping keeps
        // every bound inside [0, size].
        const double bound = std::ceil(first + perColumn * static_cast<double>(c));
        return static_cast<std::size_t>(std::clamp(bound, 0.0, size));
    };
    std::size_t begin = boundary(0);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t end = boundary(c + 1);
        // When zoomed in past one value per pixel, a column can hold no whole index, so it stays
        // marked empty.
        if (end > begin) {
            const auto [low, high] =
                std::minmax_element(values.begin() + static_cast<std::ptrdiff_t>(begin),
                                    values.begin() + static_cast<std::ptrdiff_t>(end));
            result[c] = {*low, *high, false};
        }
        // Keeps begin from ever moving back, so each index falls into at most one column.
        begin = std::max(begin, end);
    }
    return result;
}

RangeStatistics StatisticsOf(std::span<const float> values, std::size_t begin, std::size_t end) {
    RangeStatistics stats;
    end = std::min(end, values.size());
    if (begin >= end) {
        return stats;
    }
    // Sums are kept in double so long ranges of floats lose less precision. RMS is the square root
    // of the mean of the squares.
    double sum = 0;
    double squares = 0;
    float low = values[begin];
    float high = values[begin];
    for (std::size_t i = begin; i < end; ++i) {
        const float v = values[i];
        low = std::min(low, v);
        high = std::max(high, v);
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    stats.count = end - begin;
    const auto n = static_cast<double>(stats.count);
    stats.min = low;
    stats.max = high;
    stats.mean = sum / n;
    stats.rms = std::sqrt(squares / n);
    return stats;
}

} // namespace lk::analysis
