// The parse format of text data files: which formats are accepted, and what a line yields.
#include "script/TextValueFormat.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace lk::script {
namespace {

// Every accepted format has exactly one assigning integer conversion. It may carry a width or
// length modifier, surrounding literal text, "%%", or conversions suppressed with "*", even
// non-integer ones such as "%*s", "%*5c" and "%*lf".
TEST(TextValueFormatTest, AcceptsOneAssigningIntegerConversion) {
    for (const char* format :
         {"%d",   "%i",  "%u",  "%x",   "%X",     "%o",     "%5d",   "%hd",    "%hhx", "%ld",
          "%lld", "%jd", "%zu", "v=%d", "%*s %d", "%*d,%d", "%% %d", "%*5c%x", "%d;",  "%*lf %u"}) {
        EXPECT_TRUE(TextValueFormat::Parse(format).has_value()) << format;
    }
}

// Each of these could write past one integer, assigns nothing, or is not a format at all.
TEST(TextValueFormatTest, RefusesEveryOtherFormat) {
    // Among these, "%%d" is only a literal percent followed by "d", and "%*d" assigns nothing. The
    // five-character view keeps the embedded NUL, so the "%s" after it is still part of what Parse
    // sees.
    for (const std::string_view format :
         {std::string_view("%s"),      std::string_view("%n"),        std::string_view("%d%n"),
          std::string_view("%d %d"),   std::string_view("%*d"),       std::string_view(""),
          std::string_view("abc"),     std::string_view("%c"),        std::string_view("%f"),
          std::string_view("%p"),      std::string_view("%[0-9]"),    std::string_view("%*[0-9]%d"),
          std::string_view("%"),       std::string_view("%l"),        std::string_view("%0d"),
          std::string_view("%99999d"), std::string_view("%*n %d"),    std::string_view("%ls"),
          std::string_view("%1$d"),    std::string_view("%d\0%s", 5), std::string_view("%%d")}) {
        EXPECT_FALSE(TextValueFormat::Parse(format).has_value()) << format;
    }
}

// A line case pairs a format and an input line with the 16-bit value expected, or nullopt when the
// line yields none.
struct LineCase {
    std::string format;
    std::string line;
    std::optional<std::uint16_t> value;
};

// Googletest calls this overload to print a case in failure messages, as "format on line".
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.format << " on " << c.line;
}

class TextValueLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextValueLineTest, YieldsTheValueOfTheLine) {
    const std::optional<TextValueFormat> format = TextValueFormat::Parse(GetParam().format);
    // This is an assert rather than an expect, because every format in the table is meant to be
    // accepted, and ReadLine cannot be reached without one.
    ASSERT_TRUE(format.has_value());
    std::string line = GetParam().line;
    EXPECT_EQ(format->ReadLine(line), GetParam().value);
}

// Values are kept in 16 bits: "-2" gives 0xFFFE, "65536" gives 0, "-32769" gives 0x7FFF, and "%u"
// of "-1" gives 0xFFFF. "%hhd" still yields 300, and "%2d" reads only "12" of "1234". Blank,
// comment-only, non-matching and non-numeric lines give nothing, and text after the value is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextValueLineTest,
    testing::Values(LineCase{"%d", "12 ; first value", 12}, LineCase{"%d", "   12", 12},
                    LineCase{"%d", "; comment", std::nullopt}, LineCase{"%d", "", std::nullopt},
                    LineCase{"%d", " \t\r", std::nullopt}, LineCase{"%d", "-2", 0xFFFE},
                    LineCase{"%d", "65536", 0}, LineCase{"%d", "-32769", 0x7FFF},
                    LineCase{"%u", "-1", 0xFFFF}, LineCase{"%x", "ff", 0xFF},
                    LineCase{"%X", "0x1234", 0x1234}, LineCase{"%o", "17", 15},
                    LineCase{"%i", "0x10", 16}, LineCase{"%i", "010", 8},
                    LineCase{"%2d", "1234", 12}, LineCase{"%hhd", "300", 300},
                    LineCase{"v=%d", "v=7", 7}, LineCase{"v=%d", "w=7", std::nullopt},
                    LineCase{"%*s %d", "gain 5", 5}, LineCase{"%*d,%d", "1,2", 2},
                    LineCase{"%d", "abc", std::nullopt},
                    LineCase{"%d", "99999999999999999999999", 0xFFFF}),
    ::lk::test::PrintedCaseName());

} // namespace
} // namespace lk::script
