/*
 * Works out the PLL dividers M and R from the Required, Comparison and Reference frequency texts,
 * explains dividers out of range, formats the results and packs the dividers into five register
 * writes. Every text is read by LeadingDecimalNumber, which gives 0 where there is no number.
 * Every quotient passes TruncateToInt32 before its range check, so NaN, infinities and huge values
 * fail the check rather than convert. CalculatePllDividers and InvalidDividersMessage use the same
 * quotients, so the message covers the cases the calculation rejects.
 */
#include "device/PllDividers.h"

#include "device/SliderTexts.h"
#include "device/TextScan.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lk::device {
namespace {

// Truncates toward zero into a 32-bit signed integer; none for a value that is not finite or
// does not fit (converting such a double would be undefined).
std::optional<std::int32_t> TruncateToInt32(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Truncation comes before the range check, so 2147483647.9 still fits as 2147483647.
    const double t = std::trunc(value);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(t);
}

// A number for a message: as short as it reads ("12.5", "3276.8", "2.5e-07").
std::string NumberText(double value) {
    char text[32];
    // Ten significant digits, with trailing zeros dropped by %g.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The line of one divider whose quotient lies outside 0..max, or none when it lies within.
std::optional<std::string> DividerLimitLine(const char* divider, double quotient, std::uint32_t max,
                                            const char* frequencyName, double comparisonKHz) {
    const auto value = TruncateToInt32(quotient);
    if (value && *value >= 0 && static_cast<std::uint32_t>(*value) <= max) {
        return std::nullopt;
    }
    std::string line = divider;
    if (value) {
        line += " = " + std::to_string(*value);
    }
    // The sign comes from the truncated value when it fits and from the quotient otherwise. A
    // quotient of -0.5 truncates to 0, which is in range and returns none above.
    if (value ? *value < 0 : quotient < 0) {
        return line + " is below its minimum of 0: the " + frequencyName + " must not be negative.";
    }
    // Truncation keeps every quotient below max + 1 within range.
    const double limitMHz = (static_cast<double>(max) + 1.0) * comparisonKHz / 1000.0;
    return line + " is above its maximum of " + std::to_string(max) + ": the " + frequencyName +
           " must be below " + NumberText(limitMHz) + " MHz at a Comparison Frequency of " +
           NumberText(comparisonKHz) + " kHz.";
}

} // namespace

// Reads optional blanks and a sign, digits, an optional fraction and an optional exponent. The
// rest of the text is ignored, so " 12.5e3 MHz" gives 12500 and ".5" gives 0.5.
double LeadingDecimalNumber(std::string_view text) {
    const auto [start, negative] = SkipBlanksAndSign(text);
    const std::size_t integerEnd = SkipDigits(text, start);
    std::size_t end = integerEnd;
    std::size_t fractionStart = end;
    if (end < text.size() && text[end] == '.') {
        fractionStart = end + 1;
        end = SkipDigits(text, fractionStart);
    }
    // Texts such as "-", "." or "abc" return a plain 0.0 here, before the sign is applied.
    if (integerEnd == start && end == fractionStart) {
        return 0.0; // no digits: no number
    }
    const std::size_t mantissaEnd = end;
    long long exponent = 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) {
            ++e;
        }
        if (SkipDigits(text, e) > e) { // an 'e' without digits is not part of the number
            // The exponent's value is kept only to sort out a mantissa that overflows or
            // underflows below.
            exponent = LeadingInteger(text.substr(end + 1));
            end = SkipDigits(text, e);
        }
    }
    double value = 0.0;
    // The sign was skipped, so from_chars parses the unsigned part, and the sign is applied at the
    // end.
    const auto ec = std::from_chars(text.data() + start, text.data() + end, value).ec;
    // "1e400": one integer digit gives magnitude 1, and 1 + 400 > 0 gives infinity. "0.0001e-400":
    // the fraction's first nonzero digit at index 3 gives magnitude -3, and -3 - 400 < 0 gives 0.
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: the place of the first significant digit tells overflow from underflow.
        const std::string_view integer = text.substr(start, integerEnd - start);
        const std::size_t significant = integer.find_first_not_of('0');
        long long magnitude = 0;
        if (significant != std::string_view::npos) {
            magnitude = static_cast<long long>(integer.size() - significant);
        } else {
            const std::string_view fraction =
                text.substr(fractionStart, mantissaEnd - fractionStart);
            const std::size_t firstSignificant = fraction.find_first_not_of('0');
            magnitude = firstSignificant == std::string_view::npos
                            ? 0
                            : -static_cast<long long>(firstSignificant);
        }
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{}) {
        value = 0.0;
    }
    return negative ? -value : value;
}

PllCalculation CalculatePllDividers(std::string_view requiredMHz, std::string_view comparisonKHz,
                                    std::string_view referenceMHz) {
    const double required = LeadingDecimalNumber(requiredMHz);
    const double comparison = LeadingDecimalNumber(comparisonKHz);
    const double reference = LeadingDecimalNumber(referenceMHz);

    PllCalculation result;
    // For example, 2400 MHz at 100 kHz gives M = 2400 * 1000 / 100 = 24000, and a 10 MHz reference
    // gives R = 100, if within kMaxM and kMaxR. A zero comparison makes the quotients infinite or
    // NaN, so they fail here.
    const auto m = TruncateToInt32(required * 1000.0 / comparison);
    const auto r = TruncateToInt32(reference * 1000.0 / comparison);
    if (!m || !r || *m < 0 || *m > static_cast<std::int32_t>(kMaxM) || *r < 0 ||
        *r > static_cast<std::int32_t>(kMaxR)) {
        // The result is returned with valid still false and no dividers set.
        return result;
    }
    result.valid = true;
    result.m = *m;
    result.r = *r;
    // With R = 0, the actual frequency and its error stay at their defaults, which avoids dividing
    // by zero.
    if (result.r > 0) {
        const double actual = reference * result.m / result.r;
        result.actualMHz = actual;
        // The MHz difference times 1e6 is the error in Hz. Continuing the example, an actual
        // 2400.0001 MHz against 2400 gives +100 Hz.
        result.errorHz = (actual - required) * 1e6;
    }
    return result;
}

std::string InvalidDividersMessage(std::string_view requiredMHz, std::string_view comparisonKHz,
                                   std::string_view referenceMHz) {
    std::string message(kInvalidDividersMessage);
    const double comparison = LeadingDecimalNumber(comparisonKHz);
    // Both dividers are quotients by the comparison frequency: without a positive one neither
    // has a meaningful value.
    if (!(comparison > 0.0) || !std::isfinite(comparison)) {
        return message + "\nThe Comparison Frequency must be above 0 kHz.";
    }
    const double required = LeadingDecimalNumber(requiredMHz);
    const double reference = LeadingDecimalNumber(referenceMHz);
    // Each divider out of range adds its own line, so both can be named at once.
    for (const auto& line : {DividerLimitLine("M", required * 1000.0 / comparison, kMaxM,
                                              "Required Frequency", comparison),
                             DividerLimitLine("R", reference * 1000.0 / comparison, kMaxR,
                                              "Reference Frequency", comparison)}) {
        if (line) {
            message += "\n" + *line;
        }
    }
    return message;
}

std::string ActualFrequencyText(std::optional<double> actualMHz) {
    if (!actualMHz || !std::isfinite(*actualMHz)) {
        return "-";
    }
    char text[64];
    // Six decimal places of MHz show the frequency to the hertz.
    std::snprintf(text, sizeof text, "%.6f MHz", *actualMHz);
    return text;
}

std::string FrequencyErrorText(std::optional<double> errorHz) {
    if (!errorHz || !std::isfinite(*errorHz)) {
        return "-";
    }
    // The double arithmetic leaves traces far below a hertz; they must not show as "-0".
    const double hz = std::round(*errorHz);
    if (hz == 0.0) {
        return "0 Hz";
    }
    char text[64];
    // %+ always prints a sign, so 100.4 shows as "+100 Hz" and -3.6 as "-4 Hz".
    std::snprintf(text, sizeof text, "%+.0f Hz", hz);
    return text;
}

// Reads a divider typed as text: "12.9" gives 12, "abc" gives 0, and "-1" or a value above max
// gives none.
std::optional<std::uint32_t> DividerFromText(std::string_view text, std::uint32_t max) {
    const auto value = TruncateToInt32(LeadingDecimalNumber(text));
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) > max) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

// Bit 7 holds PLL enable, bit 5 the charge pump, and bits 0-1 hold M's bits 16-17. For example, m
// = 0x2A5F3 with both on gives 0x80 | 0x20 | 0x02 = 0xA2.
std::uint8_t PllControlValue(std::uint32_t m, bool pllEnabled, bool chargePumpEnabled) {
    return static_cast<std::uint8_t>((pllEnabled ? 0x80 : 0) | (chargePumpEnabled ? 0x20 : 0) |
                                     ((m >> 16) & 0x03));
}

// M is split over three registers and R over two, with R's high byte masked to seven bits. For
// example, m = 0x2A5F3 writes 0xF3 and 0xA5 before the control value, and r = 0x1234 writes 0x34
// and 0x12.
std::array<RegisterWrite, 5> PllDividerWrites(std::uint32_t m, std::uint32_t r, bool pllEnabled,
                                              bool chargePumpEnabled) {
    return {{
        {0x20, static_cast<std::uint16_t>(m & 0xFF)},
        {0x21, static_cast<std::uint16_t>((m >> 8) & 0xFF)},
        {0x22, PllControlValue(m, pllEnabled, chargePumpEnabled)},
        {0x23, static_cast<std::uint16_t>(r & 0xFF)},
        {0x24, static_cast<std::uint16_t>((r >> 8) & 0x7F)},
    }};
}

} // namespace lk::device
