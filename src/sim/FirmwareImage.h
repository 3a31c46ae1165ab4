// The simulated firmware image: its signature and version, shared by the image generator
// and the boot loader's check.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lk::sim {

inline constexpr std::uint8_t kFirmwareMajor = 2;
inline constexpr std::uint8_t kFirmwareMinor = 6;

// The first line of the image, which the boot loader checks.
std::string FirmwareSignature();
bool IsFirmwareImage(std::span<const std::uint8_t> image);

} // namespace lk::sim
