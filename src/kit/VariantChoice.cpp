/*
 * Turns header $D2 readings into a variant code and picks the header the pages start on.
 */
#include "kit/VariantChoice.h"

namespace lk {

// Masks with 4|16 = 20. Value 0x06 gives 4, a Plus variant. Value 0x14 gives 20, which is neither
// Plus code and falls back to standard.
std::uint8_t NormaliseVariantCode(std::uint8_t value) {
    const std::uint8_t code = value & (kPlus4Variant | kPlus16Variant);
    return IsPlusVariant(code) ? code : kStandardVariant;
}

std::uint8_t ChooseVariantCode(std::uint8_t header1Code, std::uint8_t header2Code) {
    if (IsPlusVariant(header1Code)) {
        return header1Code;
    }
    return IsPlusVariant(header2Code) ? header2Code : kStandardVariant;
}

std::uint8_t ChooseVariant(const HeaderReading& header1, const HeaderReading& header2) {
    return ChooseVariantCode(header1.code, header2.code);
}

// A header answers only if its read succeeded and returned something other than 0xFF.
std::uint8_t ChooseStartingHeader(const HeaderReading& header1, const HeaderReading& header2) {
    const auto answers = [](const HeaderReading& reading) {
        return reading.read && reading.value != kNoDeviceAnswer;
    };
    // Header 2 is chosen only when header 1 is silent and header 2 answers; both silent still
    // gives header 1.
    return !answers(header1) && answers(header2) ? 2 : 1;
}

bool IsPlusVariant(std::uint8_t variantCode) {
    return variantCode == kPlus4Variant || variantCode == kPlus16Variant;
}

} // namespace lk
