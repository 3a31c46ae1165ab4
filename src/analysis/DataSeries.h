// A data file of the kit (16-bit binary, text of one value a line, mono or stereo WAV) read
// whole for plotting. Used by the data viewer, its tests and benchmarks.
#pragma once

#include "script/DataFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lk::analysis {

struct DataSeries {
    script::DataFileKind kind = script::DataFileKind::Text;
    // One vector per channel: a stereo WAV has two (I, then Q), everything else one.
    std::vector<std::vector<float>> channels;
    std::uint32_t rate = 0; // samples per second per channel; 0 when the file has none

    std::size_t Length() const { return channels.empty() ? 0 : channels.front().size(); }
    bool HasRate() const { return rate != 0; }
    // The unit of the horizontal axis: seconds when the file has a rate, else the index.
    std::string XUnit() const { return HasRate() ? "s" : "index"; }
    // Position of sample i on the horizontal axis, in XUnit.
    double XOf(double index) const { return HasRate() ? index / rate : index; }
};

struct DataLoadResult {
    DataSeries series;
    std::string error; // empty when the file was read; otherwise the message for the user
    bool Ok() const { return error.empty(); }
};

// Reads the file whole; its kind comes from the name as the scripts' data files decide it.
// Binary values are 16-bit big-endian two's complement (a lone last byte is a high byte);
// WAV values 16-bit little-endian signed; text lines hold one integer or decimal number each
// (";" starts a comment, blank lines are skipped). An empty or malformed file gives an error.
DataLoadResult LoadDataFile(const std::string& path);

} // namespace lk::analysis
