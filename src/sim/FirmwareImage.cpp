#include "sim/FirmwareImage.h"

#include "sim/Kit.h"

#include <algorithm>

namespace lk::sim {
namespace {

constexpr std::size_t kImageSize = 24000; // about the size of the real image; not whole blocks

} // namespace

std::string FirmwareSignature() {
    return "LK3100 SIMULATED FIRMWARE " + std::to_string(kFirmwareMajor) + "." +
           std::to_string(kFirmwareMinor) + "\r\n";
}

bool IsFirmwareImage(std::span<const std::uint8_t> image) {
    const std::string signature = FirmwareSignature();
    return image.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), image.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string FirmwareImage() {
    std::string image = FirmwareSignature() +
                        "For the simulated kit only. Never load it into a real LK3100 board.\r\n";
    image.push_back('\0');
    // Deterministic filler (a 32-bit xorshift) so every build writes the same bytes.
    std::uint32_t state = 0x4C4B3331;
    while (image.size() < kImageSize) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image.push_back(static_cast<char>(state & 0xFF));
    }
    return image;
}

} // namespace lk::sim
