// The hexadecimal text functions the pages use for register addresses and data.
#include "kit/HexText.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The empty string counts as hex. '@', '`', '/' and ':' are the ASCII neighbours of 'A', 'a', '0'
// and '9', so they test each edge of the accepted ranges.
TEST(HexText, IsHexStringAcceptsOnlyUpperCaseDigits) {
    const struct {
        const char* text;
        bool hex;
    } cases[] = {
        {"", true},    {"0", true},   {"9AF", true},  {"0123456789ABCDEF", true},
        {"a", false},  {"G1", false}, {"1 2", false}, {" 1", false},
        {"-1", false}, {"+1", false}, {"1G", false},  {"0x1", false},
        {"@", false},  {"`", false},  {"/", false},   {":", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsHexString(c.text), c.hex) << '"' << c.text << '"';
    }
}

// An empty string reads as 0. With more than eight digits the leading ones shift out of 32 bits,
// so "123456789" keeps 0x23456789.
TEST(HexText, HexStringToValueReadsDigitsLeftToRight) {
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"1", 1},
        {"A", 10},
        {"F", 15},
        {"10", 16},
        {"ABCD", 0xABCD},
        {"00B5", 0xB5},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"123456789", 0x23456789}, // only the last eight fit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexStringToValue(c.text), c.value) << '"' << c.text << '"';
    }
}

// The width is two digits when wide is false and four when it is true. Longer text is never cut,
// so "12345" comes back whole.
TEST(HexText, PadHexStringFillsWithZerosToTheWidth) {
    const struct {
        const char* text;
        bool wide;
        const char* padded;
    } cases[] = {
        {"", false, "00"},        {"A", false, "0A"},    {"AB", false, "AB"},
        {"ABC", false, "ABC"},    {"", true, "0000"},    {"5", true, "0005"},
        {"B5", true, "00B5"},     {"1B5", true, "01B5"}, {"ABCD", true, "ABCD"},
        {"12345", true, "12345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadHexString(c.text, c.wide), c.padded) << '"' << c.text << '"';
    }
}

// Zero still gives one digit, "0", not an empty string.
TEST(HexText, ValueToHexStringHasNoLeadingZeros) {
    EXPECT_EQ(ValueToHexString(0), "0");
    EXPECT_EQ(ValueToHexString(0x0A), "A");
    EXPECT_EQ(ValueToHexString(0xB5), "B5");
    EXPECT_EQ(ValueToHexString(0xFFFF), "FFFF");
}

} // namespace
} // namespace lk
