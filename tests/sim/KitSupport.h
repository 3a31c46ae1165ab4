// Helpers for the simulated-kit tests: building a kit from an option text, the boot loader's
// download bytes, booting the firmware and one request/reply exchange.
#pragma once

#include "sim/Kit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lk::sim::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kBootBaud = 115200;
inline constexpr std::uint32_t kFirmwareBaud = 3'000'000;
// Read time-out for tests that expect silence: short, so they stay quick.
inline constexpr std::uint32_t kQuietMs = 50;

// A kit from an LK3100_SIM text (which must parse), with the bridge at the boot rate.
std::unique_ptr<Kit> MakeKit(std::string_view optionText);
// The 16-byte header and the image cut into 512-byte blocks, zero-padded.
Bytes DownloadBytes(std::string_view image);
Bytes DownloadBytes(std::string_view image, const Bytes& header);
Bytes Header(std::size_t blocks);
// Downloads the simulated firmware, checks its "OK\r\n" and switches to the firmware rate.
void BootFirmware(Kit& kit);
// Writes the request and reads up to replyCount bytes (fewer if the read times out).
Bytes Exchange(Kit& kit, const Bytes& request, std::size_t replyCount);
Bytes ReadAvailable(Kit& kit, std::size_t count);

} // namespace lk::sim::test
