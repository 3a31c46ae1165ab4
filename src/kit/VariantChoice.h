// Which variant of the target device the kit carries: the code in bits 2 and 4 of register $D2
// on each header, and the choice between the two headers. The kit session and the faces that
// name the variant use it.
#pragma once

#include <cstdint>

namespace lk {

// The device register whose bits 2 and 4 name the variant.
inline constexpr std::uint8_t kVariantRegister = 0xD2;
inline constexpr std::uint8_t kStandardVariant = 0;
inline constexpr std::uint8_t kPlus4Variant = 4;
inline constexpr std::uint8_t kPlus16Variant = 16;
// What a read returns from a header with no device on it.
inline constexpr std::uint8_t kNoDeviceAnswer = 0xFF;

// Keeps bits 2 and 4 of a variant register value; both bits together count as standard.
std::uint8_t NormaliseVariantCode(std::uint8_t value);
// The variant of the fitted device; header 1 wins when both headers report a Plus variant.
std::uint8_t ChooseVariantCode(std::uint8_t header1Code, std::uint8_t header2Code);
bool IsPlusVariant(std::uint8_t variantCode);

// Register $D2 as read on one header at start-up.
struct HeaderReading {
    bool read = false;      // false: the read failed or was not made
    std::uint8_t value = 0; // $D2 as the board returned it
    std::uint8_t code = 0;  // its variant code
};

// The variant the kit works with, from the readings of header 1 and header 2.
std::uint8_t ChooseVariant(const HeaderReading& header1, const HeaderReading& header2);

// The header the pages start on: header 2 when header 1 is empty (its $D2 reads 0xFF, as an
// open Q-WIRE bus does) and header 2 answers; otherwise header 1.
std::uint8_t ChooseStartingHeader(const HeaderReading& header1, const HeaderReading& header2);

} // namespace lk
