// Read-back values taken apart into fields: every control value of every register table comes
// back from its own encoding, and the register names the dump, the trace and the trace viewer
// show: from the page tables of the fitted variant, read-backs named after what they read,
// blank where no table knows the address.
#include "device/RegisterDecode.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::device {
namespace {

constexpr std::uint8_t kVariant16 = 16;

TEST(RegisterDecode, EveryControlValueSurvivesItsEncoding) {
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        std::vector<const RegisterInfo*> registers;
        for (const RegisterInfo& info : Page1Registers(form)) {
            registers.push_back(&info);
        }
        registers.push_back(&VcoControlRegister());
        for (const RegisterInfo* info : registers) {
            for (const FieldInfo& field : info->fields) {
                if (field.encoding == Encoding::WrittenAsZero) {
                    continue;
                }
                for (int value = 0; value <= ControlMaximum(field); ++value) {
                    // Other fields' bits set around it must not leak in.
                    const std::uint32_t others =
                        ~(((1u << field.width) - 1) << field.lowBit) & 0xFFFF;
                    const std::uint32_t bits = EncodeField(field, value, kVariant16);
                    EXPECT_EQ(DecodeField(field, bits | others), value)
                        << info->group << " / " << field.label << " = " << value;
                }
            }
        }
    }
}

TEST(RegisterDecode, ShowsComboItemsAndCheckStates) {
    const RegisterInfo* rxGain = FindRegister(Page1Registers(PageForm::Plus), 0x16);
    ASSERT_NE(rxGain, nullptr);
    const auto fields = DecodeRegister(*rxGain, 0x2A, kVariant16);
    ASSERT_FALSE(fields.empty());
    for (const DecodedField& field : fields) {
        EXPECT_FALSE(field.label.empty());
        EXPECT_FALSE(field.text.empty());
    }
}

TEST(RegisterDecode, NamesWritableReadBackAndPllRegisters) {
    const struct {
        std::uint8_t address;
        PageForm form;
        const char* name;
    } cases[] = {
        {0x11, PageForm::Standard, "General Control Reg"},
        {0xE1, PageForm::Standard, "General Control Reg read-back"},
        {0x17, PageForm::Plus, "Extended RX Offset Register"},
        {0xE7, PageForm::Plus, "Extended RX Offset Register read-back"},
        {0x17, PageForm::Standard, ""},
        {0x25, PageForm::Standard, "VCO Control Register"},
        {0xD5, PageForm::Plus, "VCO Control Register read-back"},
        {0x22, PageForm::Standard, "PLL Control"},
        {0xD2, PageForm::Standard, "PLL Control and Variant read-back"},
        {0x99, PageForm::Standard, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterName(c.address, c.form), c.name) << int{c.address};
    }
}

// The same names by the variant code the kit reports, as the trace viewer asks for them.
struct NameCase {
    const char* name;
    std::uint8_t address;
    std::uint8_t variant;
    const char* expected;
};

class RegisterNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RegisterNameTest, NamesTheAddressForTheVariant) {
    EXPECT_EQ(RegisterName(GetParam().address, GetParam().variant), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RegisterNameTest,
    ::testing::Values(NameCase{"GeneralControl", 0x11, 0, "General Control Reg"},
                      NameCase{"RxOffsetStandard", 0x13, 0, "RX Offset Register"},
                      NameCase{"ExtendedOffsetPlus", 0x17, 16, "Extended RX Offset Register"},
                      NameCase{"ExtendedOffsetNotOnStandard", 0x17, 0, ""},
                      NameCase{"OptionsPlus4", 0x15, 4, "Options Control Reg"},
                      NameCase{"VcoControl", 0x25, 0, "VCO Control Register"},
                      NameCase{"PllControl", 0x22, 4, "PLL Control"},
                      NameCase{"Reset", 0x10, 0, "Reset Register"},
                      NameCase{"ReadBackOfRxGain", 0xE6, 0, "Rx Gain Register read-back"},
                      NameCase{"ReadBackOfOptionsPlus", 0xE5, 16, "Options Control Reg read-back"},
                      NameCase{"ReadBackOfOptionsStandard", 0xE5, 0, ""},
                      NameCase{"PllStatus", 0xD2, 0, "PLL Control and Variant read-back"},
                      NameCase{"Unknown", 0x42, 0, ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace lk::device
