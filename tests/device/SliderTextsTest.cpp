// The slider and text rules of register page 1: millivolt texts, typed texts moving the sliders,
// the step doubler and the intermodulation edit.
#include "device/SliderTexts.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace lk::device {
namespace {

// One expected millivolt text: slider position, code width in bits (4 or 6), step multiplier (1,
// or 2 with the doubler), and the shown text.
struct OffsetTextCase {
    int position;
    int codeWidth;
    int stepDoubler;
    std::string text;
};

void PrintTo(const OffsetTextCase& c, std::ostream* os) {
    *os << "position " << c.position << " width " << c.codeWidth << " doubler " << c.stepDoubler;
}

class OffsetTextTest : public testing::TestWithParam<OffsetTextCase> {};

// The centre position is 2^(width-1) - 1, which is 7 for width 4 and 31 for width 6. Each step is
// 25 mV times the doubler. For example, position 0 at width 4 gives (0 - 7) * 25 = -175, and with
// the doubler -350.
TEST_P(OffsetTextTest, ShowsMillivolts) {
    const OffsetTextCase& c = GetParam();
    EXPECT_EQ(OffsetText(c.position, c.codeWidth, c.stepDoubler), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, OffsetTextTest,
    testing::Values(OffsetTextCase{0, 4, 1, "-175"}, OffsetTextCase{7, 4, 1, "0"},
                    OffsetTextCase{8, 4, 1, "25"}, OffsetTextCase{14, 4, 1, "175"},
                    OffsetTextCase{0, 4, 2, "-350"}, OffsetTextCase{14, 4, 2, "350"},
                    OffsetTextCase{0, 6, 1, "-775"}, OffsetTextCase{31, 6, 1, "0"},
                    OffsetTextCase{62, 6, 1, "775"}),
    ::lk::test::PrintedCaseName());

// The outcome of typing a text. An empty position leaves the slider where it is. A set replacement
// is the text the edit is given instead of what was typed.
struct TypedOffsetCase {
    std::string text;
    int codeWidth;
    int stepDoubler;
    std::optional<int> position; // none: the slider stays
    std::optional<std::string> replacement;
};

void PrintTo(const TypedOffsetCase& c, std::ostream* os) {
    *os << c.text << " width " << c.codeWidth << " doubler " << c.stepDoubler;
}

class TypedOffsetTest : public testing::TestWithParam<TypedOffsetCase> {};

// Out-of-range numbers leave both the slider and the text untouched. For width 4 without the
// doubler, "176" is one mV past the 175 edge, so position stays empty.
TEST_P(TypedOffsetTest, MovesTheSlider) {
    const TypedOffsetCase& c = GetParam();
    const OffsetTextOutcome outcome = OffsetTextToSlider(c.text, c.codeWidth, c.stepDoubler);
    EXPECT_EQ(outcome.position, c.position) << '"' << c.text << '"';
    EXPECT_EQ(outcome.replacement, c.replacement) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedOffsetTest,
    testing::Values(
        // 30 mV lies in step 8 and the text stays as typed.
        TypedOffsetCase{"30", 4, 1, 8, std::nullopt},
        TypedOffsetCase{"175", 4, 1, 14, std::nullopt},
        TypedOffsetCase{"-175", 4, 1, 0, std::nullopt},
        TypedOffsetCase{"176", 4, 1, std::nullopt, std::nullopt},
        TypedOffsetCase{"-176", 4, 1, std::nullopt, std::nullopt},
        // The position is (v + 175) / 25 truncated: -1 mV falls to step 6, 24 mV stays at 7.
        TypedOffsetCase{"-1", 4, 1, 6, std::nullopt}, TypedOffsetCase{"-26", 4, 1, 5, std::nullopt},
        TypedOffsetCase{"24", 4, 1, 7, std::nullopt},
        TypedOffsetCase{"-350", 4, 2, 0, std::nullopt},
        TypedOffsetCase{"-351", 4, 2, std::nullopt, std::nullopt},
        TypedOffsetCase{"350", 4, 2, 14, std::nullopt},
        TypedOffsetCase{"-775", 6, 1, 0, std::nullopt},
        TypedOffsetCase{"775", 6, 1, 62, std::nullopt},
        TypedOffsetCase{"776", 6, 1, std::nullopt, std::nullopt},
        // Not a number: replaced by "0", slider centred.
        TypedOffsetCase{"12x", 4, 1, 7, "0"}, TypedOffsetCase{"12x", 6, 1, 31, "0"},
        TypedOffsetCase{"+25", 4, 1, 7, "0"}, TypedOffsetCase{"--5", 4, 1, 7, "0"},
        TypedOffsetCase{" -5", 4, 1, 7, "0"},
        // Numbers as the edit takes them while typing: empty, a lone sign, a leading blank.
        TypedOffsetCase{"", 4, 1, 7, std::nullopt}, TypedOffsetCase{"-", 4, 1, 7, std::nullopt},
        TypedOffsetCase{" 50", 4, 1, 9, std::nullopt},
        TypedOffsetCase{"007", 4, 1, 7, std::nullopt}),
    ::lk::test::PrintedCaseName());

// A shown offset text, the doubler box's new state, and the text expected after the step changes.
struct DoublerCase {
    std::string text;
    bool nowChecked;
    std::string expected;
};

void PrintTo(const DoublerCase& c, std::ostream* os) {
    *os << c.text << (c.nowChecked ? " doubled" : " halved");
}

class StepDoublerTextTest : public testing::TestWithParam<DoublerCase> {};

// Checking doubles the text and clearing halves it, truncating toward zero, so -75 becomes -37 and
// not -38. An empty text is read as 0.
TEST_P(StepDoublerTextTest, DoublesOrHalvesTowardZero) {
    const DoublerCase& c = GetParam();
    // Doubling 2147483647 must give 4294967294, so the result is formed in a type wider than int.
    EXPECT_EQ(StepDoublerText(c.text, c.nowChecked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StepDoublerTextTest,
    testing::Values(DoublerCase{"175", true, "350"}, DoublerCase{"-175", true, "-350"},
                    DoublerCase{"0", true, "0"}, DoublerCase{"350", false, "175"},
                    DoublerCase{"-350", false, "-175"}, DoublerCase{"-75", false, "-37"},
                    DoublerCase{"75", false, "37"}, DoublerCase{"30", true, "60"},
                    DoublerCase{"", true, "0"},
                    // The int range doubled does not wrap around.
                    DoublerCase{"2147483647", true, "4294967294"},
                    DoublerCase{"-2147483648", false, "-1073741824"}),
    ::lk::test::PrintedCaseName());

// Converts the doubler box state into the step multiplier that OffsetText and OffsetTextToSlider
// take.
TEST(StepDoublerOf, TwoWhenChecked) {
    EXPECT_EQ(StepDoublerOf(true), 2);
    EXPECT_EQ(StepDoublerOf(false), 1);
}

TEST(StepDoubler, TextsStillMatchTheUnmovedSliders) {
    // Doubling every shown text gives exactly the texts of the new step at the same positions.
    for (int p = 0; p <= 14; ++p) {
        // Works because every text is a whole multiple of 25 mV. For example, position 8 shows 25,
        // which doubles to 50, exactly OffsetText(8, 4, 2). So toggling the doubler never needs to
        // move a slider.
        EXPECT_EQ(StepDoublerText(OffsetText(p, 4, 1), true), OffsetText(p, 4, 2)) << p;
        EXPECT_EQ(StepDoublerText(OffsetText(p, 4, 2), false), OffsetText(p, 4, 1)) << p;
    }
}

// Round trip over every position: 0..14 for width 4 and 0..62 for width 6, with and without the
// doubler. With the doubler, position 8 shows 50, and (50 + 350) / 50 = 8 leads back to it.
TEST(OffsetTexts, EveryShownTextLeadsBackToItsPosition) {
    for (const int width : {4, 6}) {
        for (const int doubler : {1, 2}) {
            for (int p = 0; p <= 2 * ((1 << (width - 1)) - 1); ++p) {
                const OffsetTextOutcome outcome =
                    OffsetTextToSlider(OffsetText(p, width, doubler), width, doubler);
                EXPECT_EQ(outcome.position, p) << width << " " << doubler;
                // A text produced by OffsetText must never be treated as malformed and replaced.
                EXPECT_FALSE(outcome.replacement);
            }
        }
    }
}

struct IntermodulationCase {
    std::string text;
    int position;
};

void PrintTo(const IntermodulationCase& c, std::ostream* os) {
    *os << c.text;
}

class IntermodulationTest : public testing::TestWithParam<IntermodulationCase> {};

// The maximum is fixed at 63. Larger numbers clamp to 63, while negatives, empty text and
// non-numbers give 0.
TEST_P(IntermodulationTest, MovesTheSlider) {
    const IntermodulationCase& c = GetParam();
    EXPECT_EQ(IntermodulationTextToPosition(c.text, 63), c.position) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, IntermodulationTest,
                         testing::Values(IntermodulationCase{"", 0}, IntermodulationCase{"0", 0},
                                         IntermodulationCase{"7", 7}, IntermodulationCase{"62", 62},
                                         IntermodulationCase{"63", 63},
                                         IntermodulationCase{"64", 63},
                                         IntermodulationCase{"99", 63},
                                         IntermodulationCase{"-5", 0}, IntermodulationCase{"x", 0}),
                         ::lk::test::PrintedCaseName());

// The intermodulation edit shows the slider position itself as a plain decimal.
TEST(IntermodulationText, IsThePosition) {
    EXPECT_EQ(IntermodulationText(0), "0");
    EXPECT_EQ(IntermodulationText(63), "63");
}

struct SignedDecimalCase {
    std::string text;
    bool number;
};

void PrintTo(const SignedDecimalCase& c, std::ostream* os) {
    *os << c.text;
}

class SignedDecimalTest : public testing::TestWithParam<SignedDecimalCase> {};

// One leading minus or one leading blank followed by digits passes. So do "", "-" and " ", since
// these appear while a number is being typed. A plus sign, a trailing character, an inner blank or
// a decimal point fails.
TEST_P(SignedDecimalTest, AcceptsAMinusOrBlankThenDigits) {
    EXPECT_EQ(IsSignedDecimalText(GetParam().text), GetParam().number) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SignedDecimalTest,
    testing::Values(SignedDecimalCase{"", true}, SignedDecimalCase{"-", true},
                    SignedDecimalCase{" ", true}, SignedDecimalCase{"123", true},
                    SignedDecimalCase{"-123", true}, SignedDecimalCase{" 123", true},
                    SignedDecimalCase{"+1", false}, SignedDecimalCase{"1-", false},
                    SignedDecimalCase{"1 ", false}, SignedDecimalCase{"- 1", false},
                    SignedDecimalCase{"1.5", false}, SignedDecimalCase{"x", false}),
    ::lk::test::PrintedCaseName());

struct LeadingIntegerCase {
    std::string text;
    int value;
};

void PrintTo(const LeadingIntegerCase& c, std::ostream* os) {
    *os << c.text;
}

class LeadingIntegerTest : public testing::TestWithParam<LeadingIntegerCase> {};

// Skips leading blanks, takes an optional sign, then reads digits up to the first other character.
// Text with no digits gives 0, and values past the int range saturate at INT_MAX or INT_MIN.
TEST_P(LeadingIntegerTest, ReadsUpToTheFirstOtherCharacter) {
    EXPECT_EQ(LeadingInteger(GetParam().text), GetParam().value) << GetParam().text;
}

// LeadingInteger accepts "+30" although IsSignedDecimalText rejects a plus sign. That is why "+25"
// in the offset edit counts as not a number and is replaced by "0".
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingIntegerTest,
    testing::Values(LeadingIntegerCase{"", 0}, LeadingIntegerCase{"abc", 0},
                    LeadingIntegerCase{"12x", 12}, LeadingIntegerCase{"-30", -30},
                    LeadingIntegerCase{"+30", 30}, LeadingIntegerCase{"  -7 mV", -7},
                    LeadingIntegerCase{"-", 0}, LeadingIntegerCase{"1.9", 1},
                    LeadingIntegerCase{"99999999999999999999", 2147483647},
                    LeadingIntegerCase{"-99999999999999999999", -2147483647 - 1}),
    ::lk::test::PrintedCaseName());

} // namespace
} // namespace lk::device
