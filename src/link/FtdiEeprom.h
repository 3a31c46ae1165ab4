// The bridge chip's EEPROM image as the libftdi provider sees it: where the user area lies
// (the free words after the three string descriptors, up to the checksum word, where the
// vendor library's user-area calls read and write) and the checksum over the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lk {

struct UserAreaSpan {
    std::size_t offset = 0; // first byte of the user area in the image
    std::size_t size = 0;   // bytes up to the checksum word
};

// The chip families whose EEPROM keeps the classic layout (header, string descriptors,
// checksum in the last word); for others the user area is not located.
enum class EepromLayout : std::uint8_t { Classic, Unknown };

// The checksum the chip expects in the image's last word.
std::uint16_t EepromChecksum(std::span<const std::uint8_t> image);
// Writes the checksum into the image's last word.
void StoreEepromChecksum(std::span<std::uint8_t> image);

// Finds the user area, or explains in why (one line) when the image gives no safe answer:
// unknown layout or size, a checksum that does not match, string descriptors that do not
// lie where the header points.
std::optional<UserAreaSpan> LocateUserArea(std::span<const std::uint8_t> image, EepromLayout layout,
                                           std::string& why);

} // namespace lk
