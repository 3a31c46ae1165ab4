/*
 * Checks a bridge EEPROM image and locates its user area. The checksum is a rotate-and-xor over
 * every little-endian word except the last. The user area is found by following the header's three
 * string-descriptor pointers and taking the words after the furthest string, up to the checksum
 * word.
 */
#include "link/FtdiEeprom.h"

#include <algorithm>

namespace lk {

namespace {

// Header bytes holding each string descriptor's position and length.
constexpr std::size_t kStringPointers[] = {0x0E, 0x10, 0x12};
// The string descriptors follow the configuration header.
constexpr std::size_t kFirstStringByte = 0x14;
constexpr std::uint8_t kStringDescriptorType = 0x03;

// Only 128, 256 and 512 bytes are accepted; each is a power of two, so size - 1 is the all-ones
// mask LocateUserArea applies to the pointers.
bool KnownSize(std::size_t size) {
    return size == 0x80 || size == 0x100 || size == 0x200;
}

} // namespace

std::uint16_t EepromChecksum(std::span<const std::uint8_t> image) {
    std::uint16_t checksum = 0xAAAA;
    // The last word holds the checksum and is left out, so a 0x80-byte image folds words 0 to 62.
    // From a zero first word, 0xAAAA xor 0 rotates to 0x5555.
    for (std::size_t word = 0; word + 1 < image.size() / 2; ++word) {
        const auto value = static_cast<std::uint16_t>(image[word * 2] | (image[word * 2 + 1] << 8));
        checksum = static_cast<std::uint16_t>(value ^ checksum);
        checksum = static_cast<std::uint16_t>((checksum << 1) | (checksum >> 15));
    }
    return checksum;
}

void StoreEepromChecksum(std::span<std::uint8_t> image) {
    const std::uint16_t checksum = EepromChecksum(image);
    image[image.size() - 2] = static_cast<std::uint8_t>(checksum & 0xFF);
    image[image.size() - 1] = static_cast<std::uint8_t>(checksum >> 8);
}

std::optional<UserAreaSpan> LocateUserArea(std::span<const std::uint8_t> image, EepromLayout layout,
                                           std::string& why) {
    if (layout != EepromLayout::Classic) {
        why = "the bridge chip's EEPROM layout is not one whose user area is known";
        return std::nullopt;
    }
    if (!KnownSize(image.size())) {
        why = "the EEPROM size " + std::to_string(image.size()) + " is not a known one";
        return std::nullopt;
    }
    const std::size_t checksumAt = image.size() - 2;
    const auto stored =
        static_cast<std::uint16_t>(image[checksumAt] | (image[checksumAt + 1] << 8));
    if (stored != EepromChecksum(image)) {
        why = "the EEPROM checksum does not match (blank or foreign contents)";
        return std::nullopt;
    }
    std::size_t end = kFirstStringByte;
    for (const std::size_t pointer : kStringPointers) {
        // e.g. in a 0x80-byte image, a pointer byte of 0x9A becomes 0x1A.
        const std::size_t offset = image[pointer] & (image.size() - 1);
        const std::size_t length = image[pointer + 1];
        // Each descriptor must lie between the header and the checksum word and must begin with
        // its own length and the string descriptor type.
        if (length < 2 || offset < kFirstStringByte || offset + length > checksumAt ||
            image[offset] != length || image[offset + 1] != kStringDescriptorType) {
            why = "the EEPROM's string descriptors are not where its header points";
            return std::nullopt;
        }
        end = std::max(end, offset + length);
    }
    // e.g. strings ending at 0x3B give 0x3C; in a 0x80-byte image the area then runs from 0x3C up
    // to the checksum at 0x7E, which is 0x42 bytes.
    end += end % 2; // the user area starts on a word
    return UserAreaSpan{end, checksumAt - std::min(end, checksumAt)};
}

} // namespace lk
