/*
 * Checks, converts and pads upper-case hexadecimal register text, and formats numbers back into
 * it.
 */
#include "kit/HexText.h"

#include <algorithm>
#include <cstdio>

namespace lk {

bool IsHexString(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::uint32_t HexStringToValue(std::string_view text) {
    std::uint32_t value = 0;
    for (const char c : text) {
        // Digits give 0 to 9. For letters, 'A' - '0' is 17, and taking 7 off gives 10.
        std::uint32_t digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
        if (digit > 9) {
            digit -= 7;
        }
        // Each digit shifts the earlier ones up four bits, so a text longer than eight digits
        // keeps only its last eight.
        value = (value << 4) | (digit & 0xF);
    }
    return value;
}

std::string PadHexString(std::string_view text, bool wide) {
    const std::size_t width = wide ? 4 : 2;
    // "A" with wide set becomes "000A"; "12345" stays as it is.
    std::string padded(text.size() < width ? width - text.size() : 0, '0');
    padded += text;
    return padded;
}

std::string ValueToHexString(std::uint32_t value) {
    // Nine bytes hold the eight digits of the largest 32-bit value plus the terminator.
    char text[9];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

} // namespace lk
