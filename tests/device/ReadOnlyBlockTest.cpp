// The read-only block: read orders and widths, labels, formats, and the divider read-back.
#include "device/ReadOnlyBlock.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk::device {
namespace {

// Checks how the read-only block is read and shown: the register order for each page form and for
// the divider read-back, the width of every read, the label and hex width of each shown field, the
// hex formatter, and the lock text. Addresses turns a list of reads into their addresses and
// checks each read's width on the way, so each order comparison below also checks that only 0xE7
// is 16 bits wide.
std::vector<int> Addresses(std::span<const RegisterRead> reads) {
    std::vector<int> out;
    for (const RegisterRead& read : reads) {
        out.push_back(read.address);
        // Only the Extended Rx Offset mirror is read 16 bits wide.
        EXPECT_EQ(read.widthBits, read.address == 0xE7 ? 16 : 8) << read.address;
    }
    return out;
}

TEST(ReadOnlyBlock, ReadOrders) {
    using A = std::vector<int>;
    // Standard reads E1 to E4, then the PLL bytes D0 to D5, and E6 last. Plus adds E5 and E7 after
    // E4 and keeps the rest of the order the same.
    EXPECT_EQ(Addresses(ReadOnlyBlockOrder(PageForm::Standard)),
              (A{0xE1, 0xE2, 0xE3, 0xE4, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xE6}));
    EXPECT_EQ(Addresses(ReadOnlyBlockOrder(PageForm::Plus)),
              (A{0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xE6}));
    // The divider read-back stops at D4 and does not read D5.
    EXPECT_EQ(Addresses(DividerReadBackOrder()), (A{0xD0, 0xD1, 0xD2, 0xD3, 0xD4}));
    EXPECT_EQ(kDividerSettleTime.count(), 300);
}

TEST(ReadOnlyBlock, LabelsAndDigits) {
    std::vector<std::string> standard;
    // The Standard labels carry no addresses. PLL M takes 6 digits because it spans three bytes
    // (D0 to D2), and PLL R takes 4 digits for two bytes (D3 to D4).
    for (const ReadOnlyFieldInfo& field : ReadOnlyFields(PageForm::Standard)) {
        standard.push_back(std::string(field.label) + "/" + std::to_string(field.hexDigits));
    }
    EXPECT_EQ(standard, (std::vector<std::string>{"Gen Control/2", "Rx Control/2", "Rx Offset/2",
                                                  "Intermodulation/2", "Rx Gain/2", "PLL M/6",
                                                  "PLL R/4", "VCO Control/2"}));
    std::vector<std::string> plus;
    for (const ReadOnlyFieldInfo& field : ReadOnlyFields(PageForm::Plus)) {
        plus.push_back(std::string(field.label) + "/" + std::to_string(field.hexDigits));
        // Only the Plus loop checks HexDigitsOf against the table, and the Plus table holds every
        // field, including Ext Rx Off at 4 digits.
        EXPECT_EQ(HexDigitsOf(field.field), field.hexDigits);
    }
    EXPECT_EQ(plus,
              (std::vector<std::string>{"Gen Control($E1)/2", "Rx Control($E2)/2",
                                        "Rx Offset($E3)/2", "Interm.($E4)/2", "Options Ctrl($E5)/2",
                                        "Rx Gain($E6)/2", "Ext Rx Off($E7)/4", "PLL M($D0-2)/6",
                                        "PLL R($D3-4)/4", "VCO Ctrl($D5)/2"}));
}

struct HexCase {
    std::uint32_t value;
    int digits;
    std::string text;
};

// Prints a failing case as its value in hex followed by its digit count in decimal.
void PrintTo(const HexCase& c, std::ostream* os) {
    *os << std::hex << std::uppercase << c.value << " in " << std::dec << c.digits;
}

class HexTextTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexTextTest, UpperCaseWithLeadingZeros) {
    EXPECT_EQ(HexText(GetParam().value, GetParam().digits), GetParam().text);
}

// 0x1FF in 2 digits gives FF, so digits above the requested count are dropped. A count of 0 or -3
// prints one digit, and 99 prints at most eight digits with leading zeros.
INSTANTIATE_TEST_SUITE_P(Values, HexTextTest,
                         testing::Values(HexCase{0, 2, "00"}, HexCase{0xA, 2, "0A"},
                                         HexCase{0xFF, 2, "FF"}, HexCase{0x3F1F, 4, "3F1F"},
                                         HexCase{0x611800, 6, "611800"}, HexCase{0x600, 4, "0600"},
                                         HexCase{0x1FF, 2, "FF"},
                                         HexCase{0xABCDEF12, 8, "ABCDEF12"}, HexCase{5, 0, "5"},
                                         HexCase{0x123, -3, "3"}, HexCase{0x123, 99, "00000123"}),
                         ::lk::test::PrintedCaseName());

TEST(LdSynthText, LOrBlank) {
    EXPECT_EQ(LdSynthText(true), "L");
    // Unlocked gives a single space, not an empty string.
    EXPECT_EQ(LdSynthText(false), " ");
}

} // namespace
} // namespace lk::device
