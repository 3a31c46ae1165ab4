// PLL divider calculation of register page 2: M and R from the required, comparison and reference
// frequency texts, the bytes of the divider registers $20..$24, and the frequency M and R give.
#pragma once

#include "device/RegisterFields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk::device {

inline constexpr std::uint32_t kMaxM = 0x3FFFF; // 18-bit divider
inline constexpr std::uint32_t kMaxR = 0x7FFF;  // 15-bit divider
inline constexpr std::string_view kInvalidDividersMessage = "Error - Invalid M and N result";

// The leading decimal number of a text: blanks, an optional sign, digits with an optional
// fraction and exponent, '.' as the decimal point whatever the locale. 0 when there is none;
// a number too large for a double is infinite, one too small is 0.
double LeadingDecimalNumber(std::string_view text);

struct PllCalculation {
    bool valid = false; // false: show kInvalidDividersMessage and keep the M and R texts
    std::int32_t m = 0;
    std::int32_t r = 0;
    std::optional<double> actualMHz; // reference x M / R; none when R is 0
    std::optional<double> errorHz;   // actual minus required frequency
};

// M = required x 1000 / comparison and R = reference x 1000 / comparison, each truncated toward
// zero; valid only when both are finite and within 0..kMaxM and 0..kMaxR.
PllCalculation CalculatePllDividers(std::string_view requiredMHz, std::string_view comparisonKHz,
                                    std::string_view referenceMHz);

// The message of a refused calculation: kInvalidDividersMessage, then a line for each limit the
// frequencies broke, with the limit's value ("M = 264000 is above its maximum of 262143: the
// Required Frequency must be below 3276.8 MHz at a Comparison Frequency of 12.5 kHz.").
std::string InvalidDividersMessage(std::string_view requiredMHz, std::string_view comparisonKHz,
                                   std::string_view referenceMHz);

// The texts beside M and R: the frequency the dividers give in MHz to the hertz
// ("896.000000 MHz"), and its difference from the required frequency in whole hertz with its
// sign ("-10 Hz", "0 Hz"). Without a value (R is 0) both read "-".
std::string ActualFrequencyText(std::optional<double> actualMHz);
std::string FrequencyErrorText(std::optional<double> errorHz);

// A divider text (the M or R field) as the integer it holds, truncated toward zero; none when it
// is negative or above `max`, so no other divider is ever written in its place.
std::optional<std::uint32_t> DividerFromText(std::string_view text, std::uint32_t max);

// $22: PLL E/D in bit 7, Charge Pump E/D in bit 5, M bits 17:16 in bits 1:0.
std::uint8_t PllControlValue(std::uint32_t m, bool pllEnabled, bool chargePumpEnabled);

// The writes of $20, $21, $22, $23, $24 in the order they are sent.
std::array<RegisterWrite, 5> PllDividerWrites(std::uint32_t m, std::uint32_t r, bool pllEnabled,
                                              bool chargePumpEnabled);

} // namespace lk::device
