// The PLL divider calculation, its range checks, the divider register bytes and the frequency the
// dividers actually give.
#include "device/PllDividers.h"

#include "support/CaseNames.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace lk::device {
namespace {

// Holds one input triple with its expected outcome; m and r are compared only when valid is true.
struct CalculationCase {
    const char* what;
    std::string required, comparison, reference;
    bool valid;
    std::int32_t m, r;
};

// gtest prints the parameter through this overload, which shows only the case description.
void PrintTo(const CalculationCase& c, std::ostream* os) {
    *os << c.what;
}

class PllCalculationTest : public testing::TestWithParam<CalculationCase> {};

TEST_P(PllCalculationTest, GivesDividersOrRefuses) {
    const CalculationCase& c = GetParam();
    const PllCalculation result = CalculatePllDividers(c.required, c.comparison, c.reference);
    EXPECT_EQ(result.valid, c.valid) << c.what;
    if (c.valid) {
        EXPECT_EQ(result.m, c.m) << c.what;
        EXPECT_EQ(result.r, c.r) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, PllCalculationTest,
    testing::Values(
        CalculationCase{"power-on inputs", "896", "12.5", "19.2", true, 71680, 1536},
        CalculationCase{"M above 262143", "3300", "12.5", "19.2", false, 0, 0},
        CalculationCase{"M at 262143", "3276.7875", "12.5", "19.2", true, 262143, 1536},
        CalculationCase{"R of 40000", "896", "12.5", "500", false, 0, 0},
        CalculationCase{"R at 32767", "896", "12.5", "409.5875", true, 71680, 32767},
        CalculationCase{"comparison 0", "896", "0", "19.2", false, 0, 0},
        CalculationCase{"comparison empty", "896", "", "19.2", false, 0, 0},
        CalculationCase{"comparison 0.0", "896", "0.0", "19.2", false, 0, 0},
        CalculationCase{"required empty", "", "12.5", "19.2", true, 0, 1536},
        CalculationCase{"reference empty", "896", "12.5", "", true, 71680, 0},
        CalculationCase{"negative required", "-896", "12.5", "19.2", false, 0, 0},
        CalculationCase{"negative comparison", "896", "-12.5", "19.2", false, 0, 0},
        CalculationCase{"both negative", "-896", "12.5", "-19.2", false, 0, 0},
        // Truncation toward zero: a tiny negative M is 0, not -1.
        CalculationCase{"tiny negative required", "-0.0001", "12.5", "19.2", true, 0, 1536},
        CalculationCase{"truncates 8000.9", "100.01125", "12.5", "19.2", true, 8000, 1536},
        // Quotients beyond the 32-bit range are refused, not wrapped into range.
        CalculationCase{"beyond int32", "4294967296000", "1000", "19.2", false, 0, 0},
        CalculationCase{"wraps to 1 if cast", "4294967.297", "1", "19.2", false, 0, 0},
        CalculationCase{"huge required", "1e400", "12.5", "19.2", false, 0, 0},
        CalculationCase{"tiny comparison", "896", "1e-400", "19.2", false, 0, 0},
        CalculationCase{"comparison with units", "896", "12.5kHz", "19.2MHz", true, 71680, 1536},
        CalculationCase{"exponent forms", "8.96e2", "1.25E1", "192e-1", true, 71680, 1536}),
    ::lk::test::PrintedCaseName());

TEST(PllCalculation, ActualFrequencyAndErrorBesideTheDividers) {
    // With exact inputs, 19.2 × 71680 / 1536 gives back 896 MHz with no error.
    const PllCalculation exact = CalculatePllDividers("896", "12.5", "19.2");
    ASSERT_TRUE(exact.actualMHz && exact.errorHz);
    EXPECT_NEAR(*exact.actualMHz, 896.0, 1e-9);
    EXPECT_NEAR(*exact.errorHz, 0.0, 1e-3);

    // M = 8000.9 truncated to 8000: the dividers give 100 MHz, 11.25 kHz short.
    const PllCalculation truncated = CalculatePllDividers("100.01125", "12.5", "19.2");
    // 100.01125 × 1000 / 12.5 is 8000.9, truncated to 8000. 19.2 × 8000 / 1536 is exactly 100 MHz,
    // so the error is (100 − 100.01125) × 10^6 = −11250 Hz.
    ASSERT_TRUE(truncated.actualMHz && truncated.errorHz);
    EXPECT_NEAR(*truncated.actualMHz, 100.0, 1e-9);
    EXPECT_NEAR(*truncated.errorHz, -11250.0, 1e-3);

    // The comparison frequency really used is reference / R, not the one typed.
    const PllCalculation offGrid = CalculatePllDividers("900", "13", "19.2");
    ASSERT_TRUE(offGrid.valid);
    // 900 × 1000 / 13 is 69230.77 and 19.2 × 1000 / 13 is 1476.92, truncated to 69230 and 1476.
    // The actual frequency is therefore 19.2 × 69230 / 1476, not 13 kHz × 69230.
    EXPECT_EQ(offGrid.m, 69230);
    EXPECT_EQ(offGrid.r, 1476);
    EXPECT_NEAR(*offGrid.actualMHz, 19.2 * 69230 / 1476, 1e-9);
    EXPECT_NEAR(*offGrid.errorHz, (19.2 * 69230 / 1476 - 900) * 1e6, 1e-3);
}

// With the reference empty, R is 0, so the dividers are valid but give no frequency to show.
TEST(PllCalculation, NoActualFrequencyWithoutR) {
    const PllCalculation result = CalculatePllDividers("896", "12.5", "");
    ASSERT_TRUE(result.valid);
    EXPECT_FALSE(result.actualMHz);
    EXPECT_FALSE(result.errorHz);
}

// One value is passed both as an actual frequency in MHz and as an error in Hz; a missing value
// expects "-" from both.
struct FrequencyTextCase {
    std::optional<double> value;
    const char* actual; // as an actual frequency in MHz
    const char* error;  // as a frequency error in Hz
};

// Prints the expected MHz text, or "none" for a missing value.
void PrintTo(const FrequencyTextCase& c, std::ostream* os) {
    *os << (c.value ? c.actual : "none");
}

class FrequencyTextTest : public testing::TestWithParam<FrequencyTextCase> {};

TEST_P(FrequencyTextTest, ShowsTheHertz) {
    const FrequencyTextCase& c = GetParam();
    EXPECT_EQ(ActualFrequencyText(c.value), c.actual);
    EXPECT_EQ(FrequencyErrorText(c.value), c.error);
}

// The cases show six decimals for MHz and a rounded, signed whole number for Hz. 896 gives "+896
// Hz", 0.4 and -1e-7 round to "0 Hz" with no sign, and -0.6 rounds to "-1 Hz". A missing or
// infinite value shows "-" in both texts.
INSTANTIATE_TEST_SUITE_P(
    Values, FrequencyTextTest,
    testing::Values(FrequencyTextCase{896.0, "896.000000 MHz", "+896 Hz"},
                    FrequencyTextCase{100.0000004, "100.000000 MHz", "+100 Hz"},
                    FrequencyTextCase{-11250.0, "-11250.000000 MHz", "-11250 Hz"},
                    // What the double arithmetic leaves of an exact division shows as zero.
                    FrequencyTextCase{-1e-7, "-0.000000 MHz", "0 Hz"},
                    FrequencyTextCase{0.4, "0.400000 MHz", "0 Hz"},
                    FrequencyTextCase{-0.6, "-0.600000 MHz", "-1 Hz"},
                    FrequencyTextCase{std::nullopt, "-", "-"},
                    FrequencyTextCase{std::numeric_limits<double>::infinity(), "-", "-"}),
    ::lk::test::PrintedCaseName());

// These are the texts of real calculations: the exact case's tiny double error shows as 0 Hz, and
// the truncated case shows -11250 Hz.
TEST(PllCalculation, TextsOfTheCalculation) {
    const PllCalculation exact = CalculatePllDividers("896", "12.5", "19.2");
    EXPECT_EQ(ActualFrequencyText(exact.actualMHz), "896.000000 MHz");
    EXPECT_EQ(FrequencyErrorText(exact.errorHz), "0 Hz");
    const PllCalculation truncated = CalculatePllDividers("100.01125", "12.5", "19.2");
    EXPECT_EQ(ActualFrequencyText(truncated.actualMHz), "100.000000 MHz");
    EXPECT_EQ(FrequencyErrorText(truncated.errorHz), "-11250 Hz");
}

// The refusal text is fixed exactly, since the limit lines are appended after it.
TEST(PllCalculation, MessageText) {
    EXPECT_EQ(kInvalidDividersMessage, "Error - Invalid M and N result");
}

// limits holds one line per broken limit, joined by newlines, without the leading message.
struct RefusalCase {
    const char* what;
    std::string required, comparison, reference;
    std::string limits; // the lines after kInvalidDividersMessage
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class RefusalMessageTest : public testing::TestWithParam<RefusalCase> {};

// A refused calculation names each limit it broke and the limit's value, after the message
// that has always stood there.
TEST_P(RefusalMessageTest, NamesTheBrokenLimit) {
    // Asserting the refusal first stops a case that has turned valid before its message is
    // compared.
    const RefusalCase& c = GetParam();
    ASSERT_FALSE(CalculatePllDividers(c.required, c.comparison, c.reference).valid);
    EXPECT_EQ(InvalidDividersMessage(c.required, c.comparison, c.reference),
              std::string(kInvalidDividersMessage) + "\n" + c.limits);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, RefusalMessageTest,
    testing::Values(
        RefusalCase{"M above its maximum", "3300", "12.5", "19.2",
                    "M = 264000 is above its maximum of 262143: the Required Frequency must be "
                    "below 3276.8 MHz at a Comparison Frequency of 12.5 kHz."},
        // The first M beyond the 18 bits: 3276.8 MHz itself is refused.
        RefusalCase{"M one above", "3276.8", "12.5", "19.2",
                    "M = 262144 is above its maximum of 262143: the Required Frequency must be "
                    "below 3276.8 MHz at a Comparison Frequency of 12.5 kHz."},
        RefusalCase{"R above its maximum", "896", "12.5", "500",
                    "R = 40000 is above its maximum of 32767: the Reference Frequency must be "
                    "below 409.6 MHz at a Comparison Frequency of 12.5 kHz."},
        RefusalCase{"limits follow the comparison", "896", "25", "1000",
                    "R = 40000 is above its maximum of 32767: the Reference Frequency must be "
                    "below 819.2 MHz at a Comparison Frequency of 25 kHz."},
        RefusalCase{"both above", "4000", "12.5", "500",
                    "M = 320000 is above its maximum of 262143: the Required Frequency must be "
                    "below 3276.8 MHz at a Comparison Frequency of 12.5 kHz.\n"
                    "R = 40000 is above its maximum of 32767: the Reference Frequency must be "
                    "below 409.6 MHz at a Comparison Frequency of 12.5 kHz."},
        RefusalCase{"M negative", "-896", "12.5", "19.2",
                    "M = -71680 is below its minimum of 0: the Required Frequency must not be "
                    "negative."},
        RefusalCase{"R negative", "896", "12.5", "-19.2",
                    "R = -1536 is below its minimum of 0: the Reference Frequency must not be "
                    "negative."},
        // Beyond 32 bits there is no divider value to show, only the limit.
        RefusalCase{"M beyond int32", "4294967296000", "1000", "19.2",
                    "M is above its maximum of 262143: the Required Frequency must be below "
                    "262144 MHz at a Comparison Frequency of 1000 kHz."},
        RefusalCase{"M infinite", "1e400", "12.5", "19.2",
                    "M is above its maximum of 262143: the Required Frequency must be below "
                    "3276.8 MHz at a Comparison Frequency of 12.5 kHz."},
        RefusalCase{"comparison 0", "896", "0", "19.2",
                    "The Comparison Frequency must be above 0 kHz."},
        RefusalCase{"comparison empty", "896", "", "19.2",
                    "The Comparison Frequency must be above 0 kHz."},
        RefusalCase{"comparison negative", "896", "-12.5", "19.2",
                    "The Comparison Frequency must be above 0 kHz."}),
    ::lk::test::PrintedCaseName());

// bytes are the five expected register values in address order, $20 first.
struct DividerWriteCase {
    std::uint32_t m, r;
    bool pll, chargePump;
    std::array<std::uint8_t, 5> bytes; // $20..$24
};

void PrintTo(const DividerWriteCase& c, std::ostream* os) {
    *os << "M " << c.m << " R " << c.r << (c.pll ? " PLL" : "") << (c.chargePump ? " CP" : "");
}

class DividerWritesTest : public testing::TestWithParam<DividerWriteCase> {};

TEST_P(DividerWritesTest, SplitsTheDividersOverFiveRegisters) {
    const DividerWriteCase& c = GetParam();
    // Write i must go to address 0x20 + i with the expected byte and 8 as its third field.
    const auto writes = PllDividerWrites(c.m, c.r, c.pll, c.chargePump);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i], (RegisterWrite{static_cast<std::uint8_t>(0x20 + i), c.bytes[i], 8}))
            << i;
    }
    // PllControlValue must equal the $22 byte alone, the one that mixes M with the two flags.
    EXPECT_EQ(PllControlValue(c.m, c.pll, c.chargePump), c.bytes[2]);
}

// These cases fix the layout. $20 and $21 are M bits 7:0 and 15:8. $22 holds the PLL flag 0x80,
// the chargePump flag 0x20 and M bits 17:16 in its low two bits. $23 and $24 are R's low and high
// bytes. For M 0x12345 with chargePump that gives 0x45, 0x23 and 0x20 + 0x01 = 0x21, and R 0x1234
// gives 0x34 and 0x12.
INSTANTIATE_TEST_SUITE_P(
    Dividers, DividerWritesTest,
    testing::Values(DividerWriteCase{71680, 1536, true, true, {0x00, 0x18, 0xA1, 0x00, 0x06}},
                    DividerWriteCase{71680, 1536, false, false, {0x00, 0x18, 0x01, 0x00, 0x06}},
                    DividerWriteCase{71680, 1536, true, false, {0x00, 0x18, 0x81, 0x00, 0x06}},
                    DividerWriteCase{71680, 1536, false, true, {0x00, 0x18, 0x21, 0x00, 0x06}},
                    DividerWriteCase{kMaxM, kMaxR, true, true, {0xFF, 0xFF, 0xA3, 0xFF, 0x7F}},
                    DividerWriteCase{0, 0, false, false, {0, 0, 0, 0, 0}},
                    DividerWriteCase{0x12345, 0x1234, false, true, {0x45, 0x23, 0x21, 0x34, 0x12}}),
    ::lk::test::PrintedCaseName());

// value is the expected divider, or nullopt when the text must be refused.
struct DividerTextCase {
    std::string text;
    std::uint32_t max;
    std::optional<std::uint32_t> value;
};

void PrintTo(const DividerTextCase& c, std::ostream* os) {
    *os << c.text << " max " << c.max;
}

class DividerFromTextTest : public testing::TestWithParam<DividerTextCase> {};

TEST_P(DividerFromTextTest, ReadsTheIntegerInRangeOnly) {
    EXPECT_EQ(DividerFromText(GetParam().text, GetParam().max), GetParam().value)
        << GetParam().text;
}

// A fraction is truncated (1536.9 gives 1536) and an empty text reads as 0. A value above max, a
// negative one or an exponent such as 1e99 gives nullopt.
INSTANTIATE_TEST_SUITE_P(Texts, DividerFromTextTest,
                         testing::Values(DividerTextCase{"71680", kMaxM, 71680u},
                                         DividerTextCase{"1536", kMaxR, 1536u},
                                         DividerTextCase{"1536.9", kMaxR, 1536u},
                                         DividerTextCase{"262143", kMaxM, 262143u},
                                         DividerTextCase{"262144", kMaxM, std::nullopt},
                                         DividerTextCase{"32768", kMaxR, std::nullopt},
                                         DividerTextCase{"-1", kMaxR, std::nullopt},
                                         DividerTextCase{"", kMaxR, 0u},
                                         DividerTextCase{"1e99", kMaxM, std::nullopt}),
                         ::lk::test::PrintedCaseName());

struct NumberCase {
    std::string text;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.text;
}

class LeadingDecimalNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingDecimalNumberTest, ReadsTheLeadingNumber) {
    const double value = LeadingDecimalNumber(GetParam().text);
    // Finite results are compared within gtest's four-ULP tolerance, since the parse may round
    // differently from the literal; infinities must match exactly, sign included.
    if (std::isinf(GetParam().value)) {
        EXPECT_EQ(value, GetParam().value) << GetParam().text;
    } else {
        EXPECT_DOUBLE_EQ(value, GetParam().value) << GetParam().text;
    }
}

// This is the expected result for texts that overflow a double.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cases show the rule. Leading whitespace is skipped and the longest decimal prefix is read,
// and an exponent with no digits is dropped, so "2e+" gives 2. A comma or a second point ends the
// number, so "12,5" is 12. The exponent applies to the whole value: 0. followed by 400 zeros and a
// 1 is 1e-401 and underflows to 0, yet with e800 after it the value is 1e399 and overflows to
// infinity.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingDecimalNumberTest,
    testing::Values(
        NumberCase{"896", 896}, NumberCase{"12.5", 12.5}, NumberCase{"19.2", 19.2},
        NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{" 12.5 kHz", 12.5},
        NumberCase{"-3", -3}, NumberCase{"+3", 3}, NumberCase{".5", 0.5}, NumberCase{"5.", 5},
        NumberCase{".", 0}, NumberCase{"-.", 0}, NumberCase{"1e3", 1000}, NumberCase{"1E-1", 0.1},
        NumberCase{"2e", 2}, NumberCase{"2e+", 2}, NumberCase{"2ex", 2}, NumberCase{"1.5.5", 1.5},
        NumberCase{"12,5", 12},
        // Only decimal numbers: no hexadecimal, infinity or not-a-number words.
        NumberCase{"0x10", 0}, NumberCase{"inf", 0}, NumberCase{"nan", 0},
        NumberCase{"infinity", 0},
        // Beyond a double: overflow is infinite, underflow 0.
        NumberCase{"1e400", kInf}, NumberCase{"-1e400", -kInf}, NumberCase{"1e-400", 0},
        NumberCase{"0.0000000001e-400", 0}, NumberCase{"0.001e400", kInf},
        NumberCase{"1e99999999999999999999", kInf}, NumberCase{"1e-99999999999999999999", 0},
        NumberCase{std::string(400, '9'), kInf}, NumberCase{"0." + std::string(400, '0') + "1", 0},
        NumberCase{"0." + std::string(400, '0') + "1e800", kInf}),
    ::lk::test::PrintedCaseName());

} // namespace
} // namespace lk::device
