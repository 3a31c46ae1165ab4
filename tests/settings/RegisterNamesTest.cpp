// The names the bus log and the register table give registers: the device's one naming of the
// register with its address behind it, as the pages title their groups, or the address alone.
#include "settings/RegisterNames.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::settings {
namespace {

struct NameCase {
    const char* name;
    std::uint8_t address;
    device::PageForm form;
    const char* expected;
};

class SettingsRegisterName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SettingsRegisterName, IsTheDeviceNameWithItsAddress) {
    EXPECT_EQ(RegisterName(GetParam().address, GetParam().form), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SettingsRegisterName,
    ::testing::Values(NameCase{"PageGroup", 0x12, device::PageForm::Standard, "Rx Control($12)"},
                      NameCase{"VcoControl", 0x25, device::PageForm::Plus,
                               "VCO Control Register($25)"},
                      NameCase{"Reset", 0x10, device::PageForm::Standard, "Reset Register($10)"},
                      NameCase{"PllDivider", 0x21, device::PageForm::Plus, "PLL M bits 15:8($21)"},
                      NameCase{"ReadBack", 0xE1, device::PageForm::Standard,
                               "General Control Reg read-back($E1)"},
                      NameCase{"PllStatus", 0xD2, device::PageForm::Plus,
                               "PLL Control and Variant read-back($D2)"},
                      NameCase{"NotOnThisForm", 0x17, device::PageForm::Standard, "$17"},
                      NameCase{"Unknown", 0x42, device::PageForm::Plus, "$42"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace lk::settings
