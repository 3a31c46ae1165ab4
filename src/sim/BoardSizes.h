// The board's memory sizes: what GetBoardInfo reports and what the script interpreter and its
// download frames are built around.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lk::sim {

// Script commands the board's table holds.
inline constexpr std::uint16_t kCommandBufferSize = 4096;
// Data memory of a running script, in 16-bit words.
inline constexpr std::uint32_t kDataBufferWords = 4096;
// File memory (the static buffers), in 16-bit words.
inline constexpr std::uint32_t kFileBufferWords = 65536;
// Depth of the script's call stack.
inline constexpr std::size_t kCallStackDepth = 32;
// Entries of the trace ring.
inline constexpr std::size_t kTraceEntries = 0x20000;
// Bytes the board's uplink buffer holds: the most a script may ask waituplink for.
inline constexpr std::uint32_t kUplinkBufferBytes = 4096;

} // namespace lk::sim
