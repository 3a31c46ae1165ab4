// CSV fields: plain texts stay as they are; a separator, a quote or either line-break character
// puts the field in quotes with its own quotes doubled, so a spreadsheet reads it back whole.
#include "text/Csv.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::text {
namespace {

struct FieldCase {
    const char* name;
    std::string text;
    std::string field;
};

class CsvFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhatASpreadsheetWouldSplit) {
    EXPECT_EQ(CsvField(GetParam().text), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvFieldTest,
    ::testing::Values(FieldCase{"Empty", "", ""},
                      FieldCase{"Plain", "RX Offset Register($13)", "RX Offset Register($13)"},
                      FieldCase{"SpacesAndSemicolons", " a; b ", " a; b "},
                      FieldCase{"Comma", "PLL M, low", "\"PLL M, low\""},
                      FieldCase{"Quote", "the \"main\" PLL", "\"the \"\"main\"\" PLL\""},
                      FieldCase{"OnlyAQuote", "\"", "\"\"\"\""},
                      FieldCase{"LineFeed", "two\nlines", "\"two\nlines\""},
                      FieldCase{"CarriageReturn", "two\rlines", "\"two\rlines\""},
                      FieldCase{"WindowsLineBreak", "a\r\nb", "\"a\r\nb\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace lk::text
