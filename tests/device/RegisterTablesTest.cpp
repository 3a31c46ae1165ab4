// The register tables of both pages in both forms: texts, bit layout, power-on values, the
// register values the bench knows, and the Write All orders.
#include "device/RegisterTables.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk::device {
namespace {

// Collects the page-1 registers of both forms and then the VCO control register. The VCO control
// register is added once rather than once per form because it is reached through its own accessor,
// not through either page table.
std::vector<const RegisterInfo*> AllRegisters() {
    std::vector<const RegisterInfo*> all;
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        for (const RegisterInfo& reg : Page1Registers(form)) {
            all.push_back(&reg);
        }
    }
    all.push_back(&VcoControlRegister());
    return all;
}

// Checks four rules for every field of every register: it must not overlap another field, it must
// fit inside the register's width, its control values must fit its bits, and its power-on value
// must lie within its control's range.
TEST(RegisterTables, FieldsFitTheirRegisterWithoutOverlap) {
    for (const RegisterInfo* reg : AllRegisters()) {
        std::uint32_t used = 0;
        for (const FieldInfo& field : reg->fields) {
            // Builds the field's bit mask. For example, width 3 at lowBit 4 gives ((1 << 3) - 1)
            // << 4 = 0x70. ANDing this mask with the bits already claimed shows any overlap.
            const std::uint32_t bits = ((1u << field.width) - 1) << field.lowBit;
            EXPECT_EQ(used & bits, 0u) << reg->group << " " << field.label;
            EXPECT_LE(field.lowBit + field.width, reg->widthBits)
                << reg->group << " " << field.label;
            used |= bits;
            // Every control value must have room in the field.
            if (field.control == ControlKind::Combo && field.encoding == Encoding::Plain) {
                EXPECT_LE(field.items.size(), 1u << field.width) << field.label;
            }
            // The slider maximum must be strictly below 1 << width, so a 4-bit slider tops out at
            // 15 and a 6-bit slider at 63.
            if (field.control == ControlKind::Slider && field.encoding == Encoding::Plain) {
                EXPECT_LT(field.sliderMax, 1 << field.width) << field.label;
            }
            // ClampToControl leaves the power-on value unchanged only if that value already lies
            // inside the control's range, so this checks that every power-on value is one the
            // control can show.
            EXPECT_EQ(ClampToControl(field, field.powerOn), field.powerOn) << field.label;
        }
    }
}

// One expected power-on write: the register's address within the form, the raw value, and the
// write width in bits. Only Plus $17 is 16 bits wide.
struct PowerOnCase {
    PageForm form;
    std::uint8_t address;
    std::uint16_t value;
    int widthBits;
};

void PrintTo(const PowerOnCase& c, std::ostream* os) {
    *os << (c.form == PageForm::Plus ? "Plus " : "Standard ") << std::hex << std::uppercase
        << int(c.address);
}

class PowerOnTest : public testing::TestWithParam<PowerOnCase> {};

// Composes the power-on field values under variant codes 0, 4 and 16. The test expects the same
// address, value and width each time, so the power-on write must not depend on the variant.
TEST_P(PowerOnTest, ComposesTheDevicesPowerOnValue) {
    const PowerOnCase& c = GetParam();
    // $25 is not in either page-1 table (the Write All test below covers exactly the table
    // entries), so it is fetched through VcoControlRegister. The case's form is then ignored.
    const RegisterInfo* reg =
        c.address == 0x25 ? &VcoControlRegister() : FindRegister(Page1Registers(c.form), c.address);
    ASSERT_NE(reg, nullptr);
    for (const std::uint8_t variant : {0, 4, 16}) {
        EXPECT_EQ(ComposeWrite(*reg, PowerOnValues(*reg), variant),
                  (RegisterWrite{c.address, c.value, c.widthBits}))
            << "variant " << int(variant);
    }
}

// The three enable boxes of $12 are checked at power-on and still compose to 0x00: they are
// disable bits written inverted. LO phase correction is likewise checked and writes 00.
INSTANTIATE_TEST_SUITE_P(Registers, PowerOnTest,
                         testing::Values(PowerOnCase{PageForm::Standard, 0x11, 0x00, 8},
                                         PowerOnCase{PageForm::Standard, 0x12, 0x00, 8},
                                         PowerOnCase{PageForm::Standard, 0x13, 0x88, 8},
                                         PowerOnCase{PageForm::Standard, 0x14, 0x00, 8},
                                         PowerOnCase{PageForm::Standard, 0x16, 0x00, 8},
                                         PowerOnCase{PageForm::Plus, 0x11, 0x00, 8},
                                         PowerOnCase{PageForm::Plus, 0x12, 0x00, 8},
                                         PowerOnCase{PageForm::Plus, 0x17, 0x2020, 16},
                                         PowerOnCase{PageForm::Plus, 0x15, 0x00, 8},
                                         PowerOnCase{PageForm::Plus, 0x14, 0x00, 8},
                                         PowerOnCase{PageForm::Plus, 0x16, 0x00, 8},
                                         PowerOnCase{PageForm::Standard, 0x25, 0x00, 8}),
                         ::lk::test::PrintedCaseName());

// The FieldValues are listed in field-table order: the three enable boxes are 1, and Filter
// Bandwidth, the step doubler or IQ DC Range box, and RX LO Div Ratio are 0. The same holds for
// both forms.
TEST(RegisterTables, EnableBoxesAreCheckedAtPowerOn) {
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        const RegisterInfo* rx = FindRegister(Page1Registers(form), 0x12);
        ASSERT_NE(rx, nullptr);
        EXPECT_EQ(PowerOnValues(*rx), (FieldValues{1, 1, 1, 0, 0, 0}));
    }
}

// One bench-known composition. The values are given in the register's field order, variantCode is
// passed through to ComposeRegister, and expected is the bare register value with no address or
// width.
struct ValueCase {
    const char* what;
    PageForm form;
    std::uint8_t address;
    FieldValues values;
    std::uint8_t variantCode;
    std::uint16_t expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class KnownValueTest : public testing::TestWithParam<ValueCase> {};

// Unlike ComposeWrite, which returns a RegisterWrite carrying address and width, ComposeRegister
// yields only the value. That lets one table cover both 8-bit and 16-bit registers.
TEST_P(KnownValueTest, Composes) {
    const ValueCase& c = GetParam();
    const RegisterInfo* reg =
        c.address == 0x25 ? &VcoControlRegister() : FindRegister(Page1Registers(c.form), c.address);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(ComposeRegister(*reg, c.values, c.variantCode), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bench, KnownValueTest,
    testing::Values(
        // Q slider at 0, I slider at 14.
        ValueCase{"Rx Offset", PageForm::Standard, 0x13, {0, 14}, 0, 0xF7},
        ValueCase{"Extended Rx Offset", PageForm::Plus, 0x17, {0, 62}, 4, 0x3F1F},
        ValueCase{"Extended Rx Offset Q top", PageForm::Plus, 0x17, {62, 31}, 4, 0x1F20},
        // Enable boxes cleared, combos at 0, step doubler clear.
        ValueCase{"Rx Control disabled", PageForm::Standard, 0x12, {0, 0, 0, 0, 0, 0}, 0, 0xE0},
        ValueCase{"Rx Control doubler", PageForm::Standard, 0x12, {1, 1, 1, 2, 1, 2}, 0, 0x16},
        // The Plus page's hidden IQ DC Range box never reaches bit 2.
        ValueCase{"Rx Control Plus hidden", PageForm::Plus, 0x12, {1, 1, 1, 0, 1, 0}, 16, 0x00},
        // Enhanced IP3, Q Power Down, I Power Down, LO Phase Correction Circuit.
        ValueCase{"Options variant 4, IP3 set", PageForm::Plus, 0x15, {1, 0, 1, 0}, 4, 0x07},
        ValueCase{"Options variant 4, IP3 clear", PageForm::Plus, 0x15, {0, 0, 1, 0}, 4, 0x07},
        ValueCase{"Options variant 16", PageForm::Plus, 0x15, {1, 0, 1, 0}, 16, 0x87},
        ValueCase{"Options Q down", PageForm::Plus, 0x15, {0, 1, 0, 1}, 16, 0x08},
        ValueCase{"General Control all", PageForm::Standard, 0x11, {1, 3, 1, 1, 1, 1, 1}, 0, 0xFF},
        ValueCase{"General Control band 2", PageForm::Plus, 0x11, {0, 2, 0, 0, 0, 0, 1}, 4, 0x41},
        ValueCase{"Intermodulation", PageForm::Standard, 0x14, {63}, 0, 0x3F},
        ValueCase{"Rx Gain all", PageForm::Standard, 0x16, {3, 3, 1, 7}, 0, 0xFF},
        ValueCase{"Rx Gain mixed", PageForm::Plus, 0x16, {1, 2, 0, 5}, 4, 0x65},
        ValueCase{"VCO Control all", PageForm::Standard, 0x25, {1, 3, 1, 3, 1, 1}, 0, 0xFF},
        ValueCase{"VCO Control TX /4", PageForm::Standard, 0x25, {0, 1, 0, 0, 0, 1}, 0, 0x21}),
    ::lk::test::PrintedCaseName());

// The texts a register shows on the page: the group box caption, the write button text, and the
// field labels in table order.
struct TextCase {
    PageForm form;
    std::uint8_t address;
    std::string group;
    std::string button;
    std::vector<std::string> labels;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << (c.form == PageForm::Plus ? "Plus " : "Standard ") << std::hex << std::uppercase
        << int(c.address);
}

class RegisterTextTest : public testing::TestWithParam<TextCase> {};

// Labels are compared as a whole ordered list, so a field added, dropped or reordered in a table
// fails here as well as a changed spelling.
TEST_P(RegisterTextTest, ShowsThePageTexts) {
    const TextCase& c = GetParam();
    const RegisterInfo* reg =
        c.address == 0x25 ? &VcoControlRegister() : FindRegister(Page1Registers(c.form), c.address);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->group, c.group);
    EXPECT_EQ(reg->writeButton, c.button);
    std::vector<std::string> labels;
    for (const FieldInfo& field : reg->fields) {
        labels.emplace_back(field.label);
    }
    EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RegisterTextTest,
    testing::Values(
        TextCase{
            PageForm::Standard,
            0x11,
            "General Control Reg($11)",
            "Write Gen Ctrl Reg",
            {"Bias Generator", "Operating Frequency", "Low Power Mode", "VCO", "PLL", "RX", "TX"}},
        TextCase{PageForm::Standard,
                 0x12,
                 "Rx Control($12)",
                 "Write Rx Ctrl Reg",
                 {"Enable Mixer/Divider", "Enable Baseband Amps/Filters", "Enable LNA",
                  "Filter Bandwidth", "IQ DC Offset Correction Step Doubler", "RX LO Div Ratio"}},
        TextCase{PageForm::Plus,
                 0x12,
                 "Rx Control($12)",
                 "Write Rx Ctrl Reg",
                 {"Enable Mixer/Divider", "Enable BB Amps/Filters", "Enable LNA",
                  "Filter Bandwidth", "IQ DC Range", "RX LO Div Ratio"}},
        TextCase{PageForm::Standard,
                 0x13,
                 "RX Offset Register($13)",
                 "Write Rx Offset Reg",
                 {"Q DC Offset", "I DC Offset"}},
        TextCase{PageForm::Plus,
                 0x17,
                 "Extended RX Offset Register($17)",
                 "Write Rx Offset Reg",
                 {"Q DC Offset", "I DC Offset"}},
        TextCase{
            PageForm::Plus, 0x14, "Intermodulation Control Reg($14)", "Write Inter Ctrl Reg", {""}},
        TextCase{PageForm::Plus,
                 0x15,
                 "Options Control Reg($15)",
                 "Write Options Ctrl Reg",
                 {"Enhanced IP3", "Q Power Down", "I Power Down", "LO Phase Correction Circuit"}},
        TextCase{PageForm::Standard,
                 0x16,
                 "Rx Gain Register($16)",
                 "Write Rx Gain Mode Reg",
                 {"LNA Gain Step", "LNA Gain", "LNA Zo ", "IQ Baseband VGA"}},
        TextCase{PageForm::Standard,
                 0x25,
                 "VCO Control Register($25)",
                 "Write VCO Ctrl Reg",
                 {"Filter Calibration Disable", "TX LO Div Ration", "LO Input", "VCO NR Amplifier",
                  "VCO NR Amplifier", "VCO Buffer"}}),
    ::lk::test::PrintedCaseName());

// Copies a field's combo item texts into strings so they compare directly with a vector of
// std::string. The field index is not range-checked.
std::vector<std::string> ItemsOf(const RegisterInfo& reg, std::size_t field) {
    return {reg.fields[field].items.begin(), reg.fields[field].items.end()};
}

// Field indexes follow the label order of the text test: $11 field 1 is Operating Frequency, $12
// fields 3 and 5 are Filter Bandwidth and RX LO Div Ratio, $16 fields 0, 1 and 3 are LNA Gain
// Step, LNA Gain and IQ Baseband VGA.
TEST(RegisterTables, ComboItemsReadAsOnThePage) {
    const auto standard = Page1Registers(PageForm::Standard);
    const auto plus = Page1Registers(PageForm::Plus);
    using Items = std::vector<std::string>;
    EXPECT_EQ(ItemsOf(*FindRegister(standard, 0x11), 1),
              (Items{"100 - 150MHz", "150 - 300MHz", "300 - 700MHz", "700MHz - 940MHz"}));
    // The two forms differ only in the top band of $11, which ends at 1GHz on the Plus page
    // instead of 940MHz.
    EXPECT_EQ(ItemsOf(*FindRegister(plus, 0x11), 1),
              (Items{"100 - 150MHz", "150 - 300MHz", "300 - 700MHz", "700MHz - 1GHz"}));
    // $12 and $16 carry identical combo items in both forms.
    for (const auto& page : {standard, plus}) {
        const RegisterInfo& rx = *FindRegister(page, 0x12);
        EXPECT_EQ(ItemsOf(rx, 3), (Items{"Minimum", "Intermediate", "Maximum"}));
        EXPECT_EQ(ItemsOf(rx, 5), (Items{"/2", "/4", "/6"}));
        const RegisterInfo& gain = *FindRegister(page, 0x16);
        EXPECT_EQ(ItemsOf(gain, 0), (Items{"Nominal", "+0.7dB", "+1.4dB", "+2.8dB"}));
        EXPECT_EQ(ItemsOf(gain, 1), (Items{"Max Gain", "-6dB", "-12dB", "-18dB"}));
        EXPECT_EQ(ItemsOf(gain, 3), (Items{"Max Gain", "-6dB", "-12dB", "-18dB", "-24dB", "-30dB",
                                           "-36dB", "-42dB"}));
    }
    // On $25, field 1 is TX LO Div Ration and field 3 is the first VCO NR Amplifier.
    EXPECT_EQ(ItemsOf(VcoControlRegister(), 1), (Items{"/2", "/4", "/6", "No Div"}));
    EXPECT_EQ(ItemsOf(VcoControlRegister(), 3),
              (Items{"Maximum", "Intermediate 1", "Intermediate 2", "Minimum"}));
}

// Every field of these registers must be a slider with the given maximum, power-on position, role
// and text limit. Offset sliders start at their centre (7 of 0..14, 31 of 0..62), while
// intermodulation starts at 0.
TEST(RegisterTables, SlidersAndTheirEdits) {
    struct Slider {
        PageForm form;
        std::uint8_t address;
        int max;
        int powerOn;
        FieldRole role;
        int textLimit;
    };
    for (const Slider& s : {Slider{PageForm::Standard, 0x13, 14, 7, FieldRole::DcOffset, 4},
                            Slider{PageForm::Plus, 0x17, 62, 31, FieldRole::DcOffset, 4},
                            Slider{PageForm::Standard, 0x14, 63, 0, FieldRole::Intermodulation, 2},
                            Slider{PageForm::Plus, 0x14, 63, 0, FieldRole::Intermodulation, 2}}) {
        for (const FieldInfo& field : FindRegister(Page1Registers(s.form), s.address)->fields) {
            EXPECT_EQ(field.control, ControlKind::Slider);
            EXPECT_EQ(field.sliderMax, s.max);
            EXPECT_EQ(field.powerOn, s.powerOn);
            EXPECT_EQ(field.role, s.role);
            EXPECT_EQ(field.textLimit, s.textLimit);
        }
    }
}

// The hidden flag must be set exactly on fields labelled IQ DC Range, which per the text test only
// the Plus page's $12 has. Hiding any other field, or showing this one, fails.
TEST(RegisterTables, OnlyTheIqDcRangeBoxIsHidden) {
    for (const RegisterInfo* reg : AllRegisters()) {
        for (const FieldInfo& field : reg->fields) {
            EXPECT_EQ(field.hidden, field.label == "IQ DC Range") << field.label;
        }
    }
}

// The Standard order writes $12 before $11. The Plus order starts with $11, uses $17 in place of
// $13, and adds $15.
TEST(RegisterTables, WriteAllOrders) {
    const auto standard = Page1WriteAllOrder(PageForm::Standard);
    const auto plus = Page1WriteAllOrder(PageForm::Plus);
    EXPECT_EQ(std::vector<std::uint8_t>(standard.begin(), standard.end()),
              (std::vector<std::uint8_t>{0x12, 0x11, 0x16, 0x13, 0x14}));
    EXPECT_EQ(std::vector<std::uint8_t>(plus.begin(), plus.end()),
              (std::vector<std::uint8_t>{0x11, 0x12, 0x17, 0x15, 0x14, 0x16}));
    // Every register of a form is written once, and only registers of that form.
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        // Equal sizes plus every address being found in the form's table means no register of
        // another form sneaks into the order.
        EXPECT_EQ(Page1WriteAllOrder(form).size(), Page1Registers(form).size());
        for (const std::uint8_t address : Page1WriteAllOrder(form)) {
            EXPECT_NE(FindRegister(Page1Registers(form), address), nullptr);
        }
    }
}

// Only 4 and 16 select the Plus page. Both 0 and the unlisted 0xFF fall back to Standard.
TEST(FormOfVariant, PlusForFourAndSixteen) {
    EXPECT_EQ(FormOfVariant(0), PageForm::Standard);
    EXPECT_EQ(FormOfVariant(4), PageForm::Plus);
    EXPECT_EQ(FormOfVariant(16), PageForm::Plus);
    EXPECT_EQ(FormOfVariant(0xFF), PageForm::Standard);
}

} // namespace
} // namespace lk::device
