// Odd texts into every text the pages parse: nothing crashes, every result stays within its
// control or range, and the outcome of each rule keeps its promises.
#include "device/PllDividers.h"
#include "device/RegisterPage1State.h"
#include "device/RegisterPage2State.h"
#include "device/SliderTexts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace lk::device {
namespace {

// Builds the inputs that every test here shares: hand-picked edge texts, every single byte and
// 2000 random strings, in a fixed order.
std::vector<std::string> OddTexts() {
    // The hand-picked texts cover bare signs and points, broken exponents, hex and infinity words,
    // double overflow and underflow, the 32- and 64-bit integer limits, stray whitespace, embedded
    // NULs and very long texts.
    std::vector<std::string> texts = {
        "", " ", "-", "+", "--", "-+", ".", "-.", "e", "E5", "1e", "1e+", "1e-", "1..2", "0x1F",
        "inf", "-inf", "nan", "NaN", "infinity", "1e308", "1e309", "-1e309", "1e-324", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "9223372036854775808", "\t12", "12\n",
        // The split ends the hex escape before "12".
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "\xEF\xBB\xBF"
        "12",
        "\xC2\xA0"
        "5",
        "\xFF\xFE", "12,5", "1 2", "mV", "-0", "00000000000000000000000000000001",
        std::string(5000, '9'), std::string(5000, '-'), "1e" + std::string(400, '9'),
        "0." + std::string(2000, '0') + "1",
        std::string("1\0"
                    "2",
                    3),
        std::string("\0", 1)};
    // Every single byte.
    for (int c = 0; c < 256; ++c) {
        texts.emplace_back(1, static_cast<char>(c));
    }
    // Random short strings over the characters that matter, with a fixed seed.
    std::mt19937 random(5520);
    // The NUL is appended separately because inside the literal it would end the string.
    const std::string alphabet = std::string("0123456789-+. eExX,\t\xFF") + '\0';
    // uniform_int_distribution bounds are inclusive, so lengths run from 0 to 12 and picks can
    // reach every index.
    std::uniform_int_distribution<std::size_t> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        texts.push_back(text);
    }
    return texts;
}

class OddText : public testing::Test {
protected:
    const std::vector<std::string> texts = OddTexts();
};

TEST_F(OddText, SliderRulesStayOnTheSlider) {
    for (const std::string& text : texts) {
        for (const int width : {4, 6}) {
            for (const int doubler : {1, 2, 0, -1}) {
                // The doubler values 0 and -1 check that odd doublers still keep any position
                // within 0 to 2 × OffsetCentre(width).
                const OffsetTextOutcome outcome = OffsetTextToSlider(text, width, doubler);
                if (outcome.position) {
                    EXPECT_GE(*outcome.position, 0) << text;
                    EXPECT_LE(*outcome.position, 2 * OffsetCentre(width)) << text;
                }
                // A replacement comes exactly when the text is not a signed decimal, and the text
                // is then reset to "0" with the slider centred.
                EXPECT_EQ(outcome.replacement.has_value(), !IsSignedDecimalText(text)) << text;
                if (outcome.replacement) {
                    EXPECT_EQ(*outcome.replacement, "0");
                    EXPECT_EQ(outcome.position, OffsetCentre(width));
                }
            }
        }
        const int position = IntermodulationTextToPosition(text, 63);
        EXPECT_GE(position, 0) << text;
        EXPECT_LE(position, 63) << text;
        // The doubled and halved texts are always plain integers.
        for (const bool checked : {true, false}) {
            const std::string rewritten = StepDoublerText(text, checked);
            EXPECT_TRUE(IsSignedDecimalText(rewritten) && !rewritten.empty()) << text;
        }
    }
}

TEST_F(OddText, PageOneStateKeepsItsControlsInRange) {
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        // One state per form takes every text in turn, so each typing starts from what the earlier
        // texts left.
        RegisterPage1State state = PowerOnPage1(form);
        for (const std::string& text : texts) {
            for (const RegisterInfo& reg : Page1Registers(form)) {
                for (std::size_t f = 0; f < reg.fields.size(); ++f) {
                    TypeSliderText(state, {reg.address, f}, text);
                    const int value = FieldValue(state, {reg.address, f});
                    // A value equal to its own clamp lies within the field's control range.
                    EXPECT_EQ(ClampToControl(reg.fields[f], value), value) << text;
                }
            }
        }
        EXPECT_EQ(Page1WriteAll(state, 16).size(), Page1Registers(form).size());
    }
}

TEST_F(OddText, FrequencyTextsGiveANumberOrAnInfinity) {
    for (const std::string& text : texts) {
        // Overflowing texts may give infinities; only NaN is refused.
        const double value = LeadingDecimalNumber(text);
        EXPECT_FALSE(std::isnan(value)) << text;
    }
}

TEST_F(OddText, CalculationIsValidOnlyWithinTheRanges) {
    const std::vector<std::string> good = {"896", "12.5", "19.2"};
    for (const std::string& text : texts) {
        for (int slot = 0; slot < 3; ++slot) {
            // Each slot in turn gets the odd text while the other two keep the inputs that on
            // their own give M 71680 and R 1536.
            std::vector<std::string> inputs = good;
            inputs[slot] = text;
            const PllCalculation result = CalculatePllDividers(inputs[0], inputs[1], inputs[2]);
            // A valid result must have dividers within 0 to kMaxM and 0 to kMaxR, and an actual
            // frequency only when R is above 0.
            if (!result.valid) {
                continue;
            }
            EXPECT_GE(result.m, 0) << text;
            EXPECT_LE(result.m, static_cast<std::int32_t>(kMaxM)) << text;
            EXPECT_GE(result.r, 0) << text;
            EXPECT_LE(result.r, static_cast<std::int32_t>(kMaxR)) << text;
            EXPECT_EQ(result.actualMHz.has_value(), result.r > 0) << text;
        }
        const auto divider = DividerFromText(text, kMaxM);
        if (divider) {
            EXPECT_LE(*divider, kMaxM) << text;
        }
    }
}

TEST_F(OddText, PageTwoWritesOnlyDividersInRange) {
    RegisterPage2State state = PowerOnPage2(true);
    for (const std::string& text : texts) {
        // The same text feeds both frequency fields before the calculation and then the typed M,
        // so DividerWrites sees odd text from both sources.
        state.requiredMHz = text;
        state.comparisonKHz = text;
        ApplyCalculation(state);
        state.mText = text;
        if (const auto writes = DividerWrites(state)) {
            // 0x5C is the complement of 0xA3: the PLL flag 0x80, the chargePump flag 0x20 and M
            // bits 17:16 that $22 holds in PllDividersTest. $24 is R's high byte, and kMaxR gives
            // 0x7F there.
            EXPECT_EQ((*writes)[2].value & 0x5C, 0) << text; // only E/D bits and M 17:16
            EXPECT_EQ((*writes)[4].value & 0x80, 0) << text;
        }
    }
}

} // namespace
} // namespace lk::device
