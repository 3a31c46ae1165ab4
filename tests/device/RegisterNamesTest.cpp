// Register names for the trace: from the page tables of the fitted variant, read-backs named
// after what they read, blank where no table knows the address.
#include "device/RegisterNames.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::device {
namespace {

// Checks the trace name for an address and a variant code. Variants 4 and 16 reach the Plus-only
// registers 0x15 and 0x17, and variant 0 gives an empty name for them. Read-back addresses take
// the written register's name plus " Read-Back", and 0xD2 has its own name, "PLL Status".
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

// Each case's name becomes the test name through the lambda, so every name must be unique and a
// valid test identifier. An address that no table of the variant knows gives an empty string, not
// an error.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RegisterNameTest,
    ::testing::Values(NameCase{"GeneralControl", 0x11, 0, "General Control Reg"},
                      NameCase{"RxOffsetStandard", 0x13, 0, "RX Offset Register"},
                      NameCase{"ExtendedOffsetPlus", 0x17, 16, "Extended RX Offset Register"},
                      NameCase{"ExtendedOffsetNotOnStandard", 0x17, 0, ""},
                      NameCase{"OptionsPlus4", 0x15, 4, "Options Control Reg"},
                      NameCase{"VcoControl", 0x25, 0, "VCO Control Register"},
                      NameCase{"PllControl", 0x22, 4, "PLL Control"},
                      NameCase{"Reset", 0x10, 0, "Reset"},
                      NameCase{"ReadBackOfRxGain", 0xE6, 0, "Rx Gain Register Read-Back"},
                      NameCase{"ReadBackOfOptionsPlus", 0xE5, 16, "Options Control Reg Read-Back"},
                      NameCase{"ReadBackOfOptionsStandard", 0xE5, 0, ""},
                      NameCase{"PllStatus", 0xD2, 0, "PLL Status"},
                      NameCase{"Unknown", 0x42, 0, ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace lk::device
