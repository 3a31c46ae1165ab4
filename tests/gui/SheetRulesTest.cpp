// Variant detection, page-set choice, title and clock table of the main sheet.
#include "gui/SheetRules.h"

#include <gtest/gtest.h>
#include <set>

namespace lk {
namespace {

// Each case keeps bit 2 (value 4) or bit 4 (value 16) only when it is the only one of the two set.
// So 0x44 gives 4 and 0xD0 gives 16, while 0x14 and 0xFF, which have both bits set, give 0. No
// other bit changes the result.
TEST(SheetRules, NormaliseVariantCodeKeepsBitsTwoAndFour) {
    const struct {
        std::uint8_t registerValue;
        std::uint8_t code;
    } cases[] = {
        {0x00, 0}, {0x04, 4}, {0x10, 16}, {0x14, 0}, {0xFF, 0},
        {0xEB, 0}, {0x44, 4}, {0xD0, 16}, {0xA3, 0}, {0x45, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseVariantCode(c.registerValue), c.code)
            << "register value " << int(c.registerValue);
    }
}

// Codes are normalised before the choice, so header 1 wins only with a non-zero code. For example,
// 0x14 and 0x10 normalise to 0 and 16, giving 16 from header 2.
TEST(SheetRules, HeaderOneWinsWhenBothReportAVariant) {
    const struct {
        std::uint8_t header1;
        std::uint8_t header2;
        std::uint8_t variant;
    } cases[] = {
        {0x04, 0x10, 4}, {0x14, 0x10, 16}, {0x14, 0x14, 0}, {0xFF, 0x00, 0},
        {0x00, 0x04, 4}, {0x10, 0x04, 16}, {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        const std::uint8_t variant =
            ChooseVariantCode(NormaliseVariantCode(c.header1), NormaliseVariantCode(c.header2));
        EXPECT_EQ(variant, c.variant) << int(c.header1) << " and " << int(c.header2);
    }
}

// 0x14 is not a Plus variant, because only the single codes 4 and 16 count.
TEST(SheetRules, PlusVariantsHaveTheirOwnTitleIndex) {
    EXPECT_FALSE(IsPlusVariant(kStandardVariant));
    EXPECT_TRUE(IsPlusVariant(kPlus4Variant));
    EXPECT_TRUE(IsPlusVariant(kPlus16Variant));
    EXPECT_FALSE(IsPlusVariant(0x14));
    EXPECT_EQ(TitleIndexOf(kStandardVariant), 1);
    EXPECT_EQ(TitleIndexOf(kPlus4Variant), 2);
    EXPECT_EQ(TitleIndexOf(kPlus16Variant), 3);
}

// An empty board name drops the whole name part of the title, padding included.
TEST(SheetRules, TitleCarriesTheBoardNameOnlyWhenThereIsOne) {
    EXPECT_EQ(SheetTitle(""), "LS5520KT Evaluation Kit Software");
    EXPECT_EQ(SheetTitle("ABC"), "LS5520KT Evaluation Kit Software            LK3100 Name: ABC");
}

// The set catches duplicate sheet texts: any repeat would leave it smaller than the table.
TEST(SheetRules, ClockTableSendsHundredsOfKilohertz) {
    const std::uint8_t values[] = {1, 5, 10, 20, 40, 50, 100};
    ASSERT_EQ(kQWireClocks.size(), std::size(values));
    std::set<std::string> sheetTexts;
    for (std::size_t i = 0; i < kQWireClocks.size(); ++i) {
        EXPECT_EQ(kQWireClocks[i].value, values[i]) << "entry " << i;
        sheetTexts.insert(kQWireClocks[i].sheetText);
    }
    EXPECT_EQ(sheetTexts.size(), kQWireClocks.size());
    EXPECT_STREQ(kQWireClocks[kOptionsClockStartIndex].optionsText, "5 MHz");
    EXPECT_EQ(kQWireClocks[kStartupClockIndex].value, 50);
}

} // namespace
} // namespace lk
