// Register page 1 driven without a window: power-on state, sliders and their texts, the step
// doubler, and the writes of each register and of Write All.
#include "device/RegisterPage1State.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk::device {
namespace {

// Drives page-1 register state without a window. PowerOnPage1 builds the state for a page form,
// and a FieldRef picks a field by register address and field index. MoveSlider, TypeSliderText,
// SetFieldValue and SetStepDoubler change the state, and ComposePage1Write and Page1WriteAll turn
// it into RegisterWrites for a variant code. Slider positions and slider texts are stored
// separately, so the tests check both. The Page1Standard fixture starts from Standard power-on and
// composes with variant 0.
constexpr FieldRef kQ13{0x13, 0};
constexpr FieldRef kI13{0x13, 1};
constexpr FieldRef kQ17{0x17, 0};
constexpr FieldRef kI17{0x17, 1};
constexpr FieldRef kIntermodulation{0x14, 0};
constexpr FieldRef kStepDoubler{0x12, 4};

class Page1Standard : public testing::Test {
protected:
    RegisterPage1State state = PowerOnPage1(PageForm::Standard);

    std::uint16_t Compose(std::uint8_t address) const {
        // Use this only for addresses the Standard form has: value() on an empty result fails the
        // test.
        return ComposePage1Write(state, address, 0).value().value;
    }
};

TEST(Page1PowerOn, WritesAllInOrderWithPowerOnValues) {
    // In 0x13, both offsets at centre 7 code to 8, one per nibble, which gives 0x88. In the Plus
    // 0x17 register, both offsets at centre 31 code to 0x20, one per byte, which gives the 16-bit
    // 0x2020. Variants 4 and 16 give the same Plus order and values.
    EXPECT_EQ(
        Page1WriteAll(PowerOnPage1(PageForm::Standard), 0),
        (std::vector<RegisterWrite>{
            {0x12, 0x00, 8}, {0x11, 0x00, 8}, {0x16, 0x00, 8}, {0x13, 0x88, 8}, {0x14, 0x00, 8}}));
    for (const std::uint8_t variant : {4, 16}) {
        EXPECT_EQ(Page1WriteAll(PowerOnPage1(PageForm::Plus), variant),
                  (std::vector<RegisterWrite>{{0x11, 0x00, 8},
                                              {0x12, 0x00, 8},
                                              {0x17, 0x2020, 16},
                                              {0x15, 0x00, 8},
                                              {0x14, 0x00, 8},
                                              {0x16, 0x00, 8}}));
    }
}

TEST(Page1PowerOn, SlidersCentredWithTextZero) {
    const RegisterPage1State standard = PowerOnPage1(PageForm::Standard);
    const RegisterPage1State plus = PowerOnPage1(PageForm::Plus);
    for (const FieldRef ref : {kQ13, kI13}) {
        EXPECT_EQ(FieldValue(standard, ref), 7);
        EXPECT_EQ(SliderText(standard, ref), "0");
    }
    for (const FieldRef ref : {kQ17, kI17}) {
        EXPECT_EQ(FieldValue(plus, ref), 31);
        EXPECT_EQ(SliderText(plus, ref), "0");
    }
    for (const RegisterPage1State* s : {&standard, &plus}) {
        EXPECT_EQ(FieldValue(*s, kIntermodulation), 0);
        EXPECT_EQ(SliderText(*s, kIntermodulation), "0");
        EXPECT_EQ(s->stepDoubler, 1);
        // The three enable boxes of 0x12 power on checked, yet 0x12 composes to 0x00. Clearing
        // them gives 0xE0 (see ChecksAndCombosCompose), so a checked box writes its bit as zero.
        for (std::size_t box = 0; box < 3; ++box) {
            EXPECT_EQ(FieldValue(*s, {0x12, box}), 1) << "enable box " << box;
        }
    }
    EXPECT_EQ(FieldValue(plus, {0x15, 3}), 1); // LO Phase Correction Circuit
}

TEST_F(Page1Standard, SlidersAtEndsGiveF7AndTheirTexts) {
    MoveSlider(state, kI13, 14);
    MoveSlider(state, kQ13, 0);
    EXPECT_EQ(Compose(0x13), 0xF7);
    EXPECT_EQ(SliderText(state, kI13), "175");
    EXPECT_EQ(SliderText(state, kQ13), "-175");
}

TEST(Page1Plus, SlidersAtEndsGive3F1F) {
    RegisterPage1State state = PowerOnPage1(PageForm::Plus);
    MoveSlider(state, kI17, 62);
    MoveSlider(state, kQ17, 0);
    EXPECT_EQ(ComposePage1Write(state, 0x17, 4), (RegisterWrite{0x17, 0x3F1F, 16}));
    EXPECT_EQ(SliderText(state, kI17), "775");
    EXPECT_EQ(SliderText(state, kQ17), "-775");
}

TEST_F(Page1Standard, TypedTextsMoveTheSliders) {
    // 30 is 1.2 steps of 25, so the slider moves one step above centre 7, to 8. Later, -100 is
    // four steps below centre, which gives 3.
    TypeSliderText(state, kI13, "30");
    EXPECT_EQ(FieldValue(state, kI13), 8);
    EXPECT_EQ(SliderText(state, kI13), "30"); // not reformatted

    TypeSliderText(state, kI13, "12x");
    EXPECT_EQ(FieldValue(state, kI13), 7);
    EXPECT_EQ(SliderText(state, kI13), "0");

    TypeSliderText(state, kQ13, "-100");
    EXPECT_EQ(FieldValue(state, kQ13), 3);
    TypeSliderText(state, kQ13, "-200"); // beyond -175: the slider stays
    EXPECT_EQ(FieldValue(state, kQ13), 3);
    EXPECT_EQ(SliderText(state, kQ13), "-200");

    // The intermodulation text maps one to one onto the position. 99 is held at 63, and an empty
    // text gives 0.
    TypeSliderText(state, kIntermodulation, "99");
    EXPECT_EQ(FieldValue(state, kIntermodulation), 63);
    TypeSliderText(state, kIntermodulation, "62");
    EXPECT_EQ(FieldValue(state, kIntermodulation), 62);
    EXPECT_EQ(Compose(0x14), 62);
    TypeSliderText(state, kIntermodulation, "");
    EXPECT_EQ(FieldValue(state, kIntermodulation), 0);
}

TEST_F(Page1Standard, StepDoublerRewritesTextsNotSliders) {
    MoveSlider(state, kQ13, 0);
    MoveSlider(state, kI13, 10);
    const std::uint16_t offset = Compose(0x13);

    SetFieldValue(state, kStepDoubler, 1);
    EXPECT_EQ(state.stepDoubler, 2);
    EXPECT_EQ(SliderText(state, kQ13), "-350");
    EXPECT_EQ(SliderText(state, kI13), "150");
    EXPECT_EQ(Compose(0x13), offset);
    EXPECT_EQ(Compose(0x12) & 0x04, 0x04);

    // With the doubler, -350 reaches the end and -351 is beyond it.
    TypeSliderText(state, kQ13, "-350");
    EXPECT_EQ(FieldValue(state, kQ13), 0);
    // Position 5 is two steps below centre: -2×50=-100.
    MoveSlider(state, kQ13, 5);
    EXPECT_EQ(SliderText(state, kQ13), "-100");
    TypeSliderText(state, kQ13, "-351");
    EXPECT_EQ(FieldValue(state, kQ13), 5);

    // Back at step 25, Q's position 5 reads -2×25=-50 and I's position 10 reads 3×25=75.
    SetStepDoubler(state, false);
    EXPECT_EQ(state.stepDoubler, 1);
    // What the register holds at the new step, not the refused -351 halved.
    EXPECT_EQ(SliderText(state, kQ13), "-50");
    EXPECT_EQ(SliderText(state, kI13), "75");
    EXPECT_EQ(Compose(0x12) & 0x04, 0);
}

TEST(Page1Plus, HasNoStepDoubler) {
    RegisterPage1State state = PowerOnPage1(PageForm::Plus);
    MoveSlider(state, kI17, 40);
    SetStepDoubler(state, true);
    EXPECT_EQ(state.stepDoubler, 1);
    EXPECT_EQ(SliderText(state, kI17), "225");
    SetFieldValue(state, {0x12, 4}, 1); // the hidden IQ DC Range box
    EXPECT_EQ(ComposePage1Write(state, 0x12, 16)->value, 0x00);
}

TEST(Page1Plus, OptionsControlByVariant) {
    RegisterPage1State state = PowerOnPage1(PageForm::Plus);
    SetFieldValue(state, {0x15, 3}, 0); // LO Phase Correction Circuit cleared
    SetFieldValue(state, {0x15, 2}, 1); // I Power Down
    SetFieldValue(state, {0x15, 0}, 1); // Enhanced IP3, hidden on variant 4
    // The two variants differ only by 0x80, which is the Enhanced IP3 bit. That bit is written on
    // variant 16 and dropped on variant 4.
    EXPECT_EQ(ComposePage1Write(state, 0x15, 4)->value, 0x07);
    EXPECT_EQ(ComposePage1Write(state, 0x15, 16)->value, 0x87);
}

TEST_F(Page1Standard, ChecksAndCombosCompose) {
    for (std::size_t box = 0; box < 3; ++box) {
        SetFieldValue(state, {0x12, box}, 0);
    }
    EXPECT_EQ(Compose(0x12), 0xE0);
    // Field 1 of 0x11 set to 3 together with field 6 set composes to 0x61. A combo value of 99 is
    // held at the last item, which gives 0x07 in 0x16.
    SetFieldValue(state, {0x11, 1}, 3);
    SetFieldValue(state, {0x11, 6}, 1);
    EXPECT_EQ(Compose(0x11), 0x61);
    SetFieldValue(state, {0x16, 3}, 99); // beyond the last item: held at -42dB
    EXPECT_EQ(Compose(0x16), 0x07);
}

TEST_F(Page1Standard, UnknownRegistersAndFieldsAreIgnored) {
    // Standard has no 0x17 and no 0x15, so no write results. Unknown registers, missing field
    // indexes and slider calls on non-slider fields leave both values and texts untouched. Reading
    // such fields gives 0 or "".
    EXPECT_FALSE(ComposePage1Write(state, 0x17, 0));
    EXPECT_FALSE(ComposePage1Write(state, 0x15, 0));
    const RegisterPage1State before = state;
    SetFieldValue(state, {0x11, 7}, 1);
    SetFieldValue(state, {0x99, 0}, 1);
    MoveSlider(state, {0x11, 0}, 3); // a check box, not a slider
    TypeSliderText(state, {0x12, 3}, "5");
    EXPECT_EQ(state.values, before.values);
    EXPECT_EQ(state.texts, before.texts);
    EXPECT_EQ(FieldValue(state, {0x99, 0}), 0);
    EXPECT_EQ(SliderText(state, {0x11, 9}), "");
    EXPECT_EQ(FindField(PageForm::Standard, {0x11, 7}), nullptr);
}

// MoveSlider holds positions within the slider: 40 becomes 14 (text 175), and -4 becomes 0.
TEST_F(Page1Standard, SliderPositionsAreKeptOnTheSlider) {
    MoveSlider(state, kI13, 40);
    EXPECT_EQ(FieldValue(state, kI13), 14);
    EXPECT_EQ(SliderText(state, kI13), "175");
    MoveSlider(state, kIntermodulation, -4);
    EXPECT_EQ(FieldValue(state, kIntermodulation), 0);
}

} // namespace
} // namespace lk::device
