// The generic field encodings and register composition, on small hand-made registers.
#include "device/RegisterFields.h"

#include "support/CaseNames.h"

#include <array>
#include <gtest/gtest.h>
#include <string_view>

namespace lk::device {
namespace {

// Checks the generic field encodings on hand-made registers. OffsetCode is sign and magnitude
// around the slider centre. ComposeRegister packs a 16-bit register that holds one field of each
// encoding, fills missing values with power-on values, and stays within an 8-bit width.
// ComposeWrite adds the address and width, FieldShownFor hides fields by flag and variant, and
// FindRegister looks up by address.
struct OffsetCodeCase {
    int position;
    int width;
    std::uint32_t code;
};

void PrintTo(const OffsetCodeCase& c, std::ostream* os) {
    *os << "position " << c.position << " width " << c.width;
}

class OffsetCodeTest : public testing::TestWithParam<OffsetCodeCase> {};

TEST_P(OffsetCodeTest, IsSignAndMagnitudeAroundTheCentre) {
    const OffsetCodeCase& c = GetParam();
    EXPECT_EQ(OffsetCode(c.position, c.width), c.code);
}

// Width 4 has its centre at 7. At or below the centre the top bit is set and the magnitude is
// centre minus position: 7→8, 6→9, 0→8+7=15. Above the centre the code is position minus centre
// with no top bit: 8→1, 14→7. Width 6 works the same way around 31: 31→0x20, 0→0x3F, 62→0x1F.
INSTANTIATE_TEST_SUITE_P(Codes, OffsetCodeTest,
                         testing::Values(OffsetCodeCase{0, 4, 15}, OffsetCodeCase{6, 4, 9},
                                         OffsetCodeCase{7, 4, 8}, OffsetCodeCase{8, 4, 1},
                                         OffsetCodeCase{14, 4, 7}, OffsetCodeCase{0, 6, 0x3F},
                                         OffsetCodeCase{30, 6, 0x21}, OffsetCodeCase{31, 6, 0x20},
                                         OffsetCodeCase{32, 6, 0x01}, OffsetCodeCase{62, 6, 0x1F},
                                         // Positions beyond the slider are held at its ends.
                                         OffsetCodeCase{-5, 4, 15}, OffsetCodeCase{99, 4, 7},
                                         OffsetCodeCase{1000, 6, 0x1F}),
                         ::lk::test::PrintedCaseName());

// The centre is 2^(width-1)-1: width 4 gives 8-1=7, and width 6 gives 32-1=31.
TEST(OffsetCentre, IsTheSliderMiddle) {
    EXPECT_EQ(OffsetCentre(4), 7);
    EXPECT_EQ(OffsetCentre(6), 31);
}

constexpr std::array<std::string_view, 3> kThree = {"a", "b", "c"};

// One field of each encoding, spread over a 16-bit register.
constexpr std::array<FieldInfo, 6> kFields = {{
    {.label = "plain", .lowBit = 15},
    {.label = "inverted pair", .lowBit = 13, .width = 2, .encoding = Encoding::Inverted},
    {.label = "combo", .control = ControlKind::Combo, .items = kThree, .lowBit = 11, .width = 2},
    {.label = "offset",
     .control = ControlKind::Slider,
     .sliderMax = 14,
     .lowBit = 7,
     .width = 4,
     .encoding = Encoding::OffsetCode,
     .powerOn = 7},
    {.label = "variant", .lowBit = 6, .encoding = Encoding::Variant16Only},
    {.label = "hidden", .lowBit = 5, .encoding = Encoding::WrittenAsZero, .hidden = true},
}};
// Register 0x40 is 16 bits wide. Its fields sit at bit 15 (plain), bits 13–14 (inverted pair),
// 11–12 (combo), 7–10 (offset), bit 6 (variant) and bit 5 (hidden).
constexpr RegisterInfo kRegister{0x40, 16, "group", "button", kFields};

// values holds one entry per field, in kFields order.
struct ComposeCase {
    const char* name;
    std::array<int, 6> values;
    std::uint8_t variantCode;
    std::uint16_t expected;
};

void PrintTo(const ComposeCase& c, std::ostream* os) {
    *os << c.name;
}

class ComposeTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, PutsEachEncodedFieldInItsBits) {
    const ComposeCase& c = GetParam();
    EXPECT_EQ(ComposeRegister(kRegister, c.values, c.variantCode), c.expected) << c.name;
}

// Trace of all clear: the unchecked inverted pair writes 11 at bits 13–14 (0x6000), and the
// centred offset 7 codes to 8<<7=0x400, giving 0x6400. Checking the pair clears its bits. Offset
// 14 codes to 7<<7=0x380, and offset 8 to 1<<7=0x80. The variant bit (0x40) is written only on
// variant 16, and the hidden box is always written as zero. Check value 7 counts as checked, combo
// 9 is held at item 2 (0x1000), and combo -3 is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ComposeTest,
    testing::Values(ComposeCase{"all clear", {0, 0, 0, 7, 0, 0}, 0, 0x6400},
                    ComposeCase{"plain set", {1, 1, 0, 7, 0, 0}, 0, 0x8400},
                    ComposeCase{"combo last item", {0, 1, 2, 7, 0, 0}, 0, 0x1400},
                    ComposeCase{"offset top", {0, 1, 0, 14, 0, 0}, 0, 0x0380},
                    ComposeCase{"variant bit on 16", {0, 1, 0, 8, 1, 0}, 16, 0x00C0},
                    ComposeCase{"variant bit on 4", {0, 1, 0, 8, 1, 0}, 4, 0x0080},
                    ComposeCase{"hidden box checked", {0, 1, 0, 8, 0, 1}, 0, 0x0080},
                    // Out-of-range values are held within their controls.
                    ComposeCase{"check 7 is checked", {7, 1, 0, 8, 0, 0}, 0, 0x8080},
                    ComposeCase{"combo past its items", {0, 1, 9, 8, 0, 0}, 0, 0x1080},
                    ComposeCase{"negative combo", {0, 1, -3, 8, 0, 0}, 0, 0x0080}),
    ::lk::test::PrintedCaseName());

// An empty value span composes the same as the power-on values, which are the all-clear case with
// the offset at its centre.
TEST(ComposeRegister, MissingValuesCountAsPowerOn) {
    EXPECT_EQ(ComposeRegister(kRegister, {}, 0),
              ComposeRegister(kRegister, PowerOnValues(kRegister), 0));
    EXPECT_EQ(ComposeRegister(kRegister, {}, 0), 0x6400);
}

// A field at bit 8 lies outside an 8-bit register, so setting it leaves the result at 0.
TEST(ComposeRegister, AnEightBitRegisterKeepsToEightBits) {
    static constexpr std::array<FieldInfo, 1> wide = {{{.label = "x", .lowBit = 8}}};
    constexpr RegisterInfo narrow{0x41, 8, "g", "b", wide};
    const std::array<int, 1> set = {1};
    EXPECT_EQ(ComposeRegister(narrow, set, 0), 0);
}

TEST(ComposeWrite, CarriesAddressAndWidth) {
    const RegisterWrite write = ComposeWrite(kRegister, PowerOnValues(kRegister), 0);
    // The composed power-on value 0x6400 comes back together with address 0x40 and width 16.
    EXPECT_EQ(write, (RegisterWrite{0x40, 0x6400, 16}));
}

TEST(FieldShownFor, HidesHiddenFieldsAndVariant16OnlyOnVariant4) {
    const FieldInfo plain{.label = "plain"};
    const FieldInfo hidden{.label = "hidden", .hidden = true};
    const FieldInfo variant16{.label = "v16", .encoding = Encoding::Variant16Only};
    const struct {
        const FieldInfo* field;
        std::uint8_t variant;
        bool shown;
    } cases[] = {
        {&plain, 0, true},      {&plain, 4, true},      {&plain, 16, true},
        {&hidden, 0, false},    {&hidden, 4, false},    {&hidden, 16, false},
        {&variant16, 4, false}, {&variant16, 16, true}, {&variant16, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldShownFor(*c.field, c.variant), c.shown)
            << c.field->label << " variant " << int(c.variant);
    }
}

TEST(FindRegister, FindsByAddressOnly) {
    const std::array<RegisterInfo, 1> table = {kRegister};
    // Returns a pointer into the table, not a copy, and nullptr when no entry has the address.
    EXPECT_EQ(FindRegister(table, 0x40), &table[0]);
    EXPECT_EQ(FindRegister(table, 0x41), nullptr);
}

} // namespace
} // namespace lk::device
