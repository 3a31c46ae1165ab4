// The wave files of script data: the 46-byte header the host writes, and the checks and chunk
// layout of a wave file it reads. Used by the data-file services.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace lk::script {

inline constexpr std::size_t kWaveHeaderSize = 46;
// The header counts bytes in 32 bits: 38 + 2 x values must fit.
inline constexpr std::uint32_t kMaxWaveValues = (0xFFFFFFFFU - 38U) / 2U;

using WaveHeader = std::array<std::uint8_t, kWaveHeaderSize>;

// 16-bit PCM header for `valueCount` values; channels is 1 or 2.
WaveHeader MakeWaveHeader(std::uint32_t rate, unsigned channels, std::uint32_t valueCount);

struct WaveLayout {
    unsigned channels = 0;
    std::uint32_t rate = 0; // bytes per second divided by block size
    std::uint64_t dataOffset = 0;
    std::uint32_t valueCount = 0; // 16-bit values in the data chunk
};

// Reads the layout of a RIFF/WAVE file: none unless it is 16-bit PCM, mono or stereo, with a
// "fmt " chunk wholly inside the file and a "data" chunk. A data chunk that claims more than
// the file holds (a run cut off before the header was finished) gives the whole values that
// are there. Leaves the position anywhere.
std::optional<WaveLayout> ReadWaveLayout(std::FILE* file);

} // namespace lk::script
