// Script string formatting, the entry dialog's default text and value parsing, and run-time
// error texts.
#include "script/ScriptText.h"

#include "StringTableLookup.h"
#include "script/ScriptCompilerApi.h"
#include "support/CaseNames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lk::script {
namespace {

// Unknown or unsupported conversions give this prefix, followed by the whole offending string in
// quotes.
const std::string kInvalidPrefix = "Error: Invalid type specifier in string '";

std::string InvalidType(const std::string& text) {
    return kInvalidPrefix + text + "'";
}
// The messages state a cap of 64 for both field width and precision.
std::string WidthTooLarge(const std::string& text) {
    return "Error: Field width too large (at most 64) in string '" + text + "'";
}
std::string PrecisionTooLarge(const std::string& text) {
    return "Error: Precision too large (at most 64) in string '" + text + "'";
}

struct FormatCase {
    std::string text;
    std::uint16_t value;
    std::string expected;
};

// Lets gtest print a case as its text and value when a test fails.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.text << " with " << c.value;
}

class FormatScriptStringTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatScriptStringTest, FormatsLikeTheScriptExpects) {
    EXPECT_EQ(FormatScriptString(GetParam().text, GetParam().value), GetParam().expected);
}

// Values are 16-bit words: %d reads them signed (0xFFFE is -2) while %u and %x read them unsigned,
// and %c uses only the low byte (0x141 gives 'A'). %q divides the signed value by 32767, so 16384
// gives 0.500015 and 0x8001 gives -1.00. %b pads to its width but never cuts (0x25 with %4b is
// 100101), and no width, 0 or over 16 gives 16 digits. A tab stays in a %d string but becomes one
// space with no conversion, %q or %b.
INSTANTIATE_TEST_SUITE_P(
    TypeLetters, FormatScriptStringTest,
    testing::Values(
        FormatCase{"count=%d", 0xFFFE, "count=-2"}, FormatCase{"count=%u", 0xFFFE, "count=65534"},
        FormatCase{"count=%x", 0xFFFE, "count=fffe"}, FormatCase{"count=%X", 0xFFFE, "count=FFFE"},
        FormatCase{"count=%04X!", 0x1F, "count=001F!"}, FormatCase{"%-5d|", 7, "7    |"},
        FormatCase{"%c", 0x41, "A"}, FormatCase{"%c", 0x141, "A"},
        FormatCase{"%.1f V", 0xFFFF, "-1.0 V"}, FormatCase{"level %q", 16384, "level 0.500015"},
        FormatCase{"level %.2q", 0x8001, "level -1.00"}, FormatCase{"bits %4b", 5, "bits 0101"},
        FormatCase{"bits %4b", 0x25, "bits 100101"},
        FormatCase{"bits %b", 5, "bits 0000000000000101"},
        FormatCase{"bits %17b", 5, "bits 0000000000000101"},
        FormatCase{"bits %0b", 0, "bits 0000000000000000"}, FormatCase{"%1b end", 0, "0 end"},
        FormatCase{"no conversion", 5, "no conversion"}, FormatCase{"a\tb %d\tc", 3, "a\tb 3\tc"},
        FormatCase{"a\tb", 3, "a b"}, FormatCase{"\t%q", 0, " 0.000000"},
        FormatCase{"\t%b", 1, " 0000000000000001"}),
    ::lk::test::PrintedCaseName());

// %s, %e, an unfinished or trailing % and the l length modifier are all refused, and an earlier
// "%%" does not excuse a later %s.
INSTANTIATE_TEST_SUITE_P(InvalidTypes, FormatScriptStringTest,
                         testing::Values(FormatCase{"name %s", 1, InvalidType("name %s")},
                                         FormatCase{"x %e", 1, InvalidType("x %e")},
                                         FormatCase{"ends %", 1, InvalidType("ends %")},
                                         FormatCase{"ends %-08", 1, InvalidType("ends %-08")},
                                         FormatCase{"long %ld", 1, InvalidType("long %ld")},
                                         FormatCase{"tab\t%s", 1, InvalidType("tab\t%s")},
                                         FormatCase{"50%% %s", 1, InvalidType("50%% %s")}),
                         ::lk::test::PrintedCaseName());

// Strings that would make printf read a missing argument or write memory.
INSTANTIATE_TEST_SUITE_P(HostileStrings, FormatScriptStringTest,
                         testing::Values(FormatCase{"%n", 1, InvalidType("%n")},
                                         FormatCase{"%s%s%s%s", 1, InvalidType("%s%s%s%s")},
                                         FormatCase{"%*d", 1, InvalidType("%*d")},
                                         FormatCase{"%.*f", 1, InvalidType("%.*f")},
                                         FormatCase{"%d %d", 2, "2 %d"},
                                         FormatCase{"%x then %n", 255, "ff then %n"},
                                         FormatCase{"%%d", 2, "%d"},
                                         FormatCase{"100%% of %d", 9, "100% of 9"},
                                         FormatCase{"%d%%", 9, "9%"}, FormatCase{"%d %", 9, "9 %"},
                                         FormatCase{"%99999d", 1, WidthTooLarge("%99999d")},
                                         FormatCase{"%.99999f", 1, PrecisionTooLarge("%.99999f")},
                                         FormatCase{"%65d", 1, WidthTooLarge("%65d")},
                                         FormatCase{"%64.65f", 1, PrecisionTooLarge("%64.65f")},
                                         FormatCase{"%65.2q", 1, WidthTooLarge("%65.2q")},
                                         FormatCase{"%#c", 65, InvalidType("%#c")},
                                         FormatCase{"%1$d", 1, InvalidType("%1$d")}),
                         ::lk::test::PrintedCaseName());

// 64 is still an allowed width. %64.64f of 0x8000 gives "-32768." plus 64 decimals, 71 characters,
// which is wider than its field and not cut. Repeated '-' flags act as one left-justify.
TEST(FormatScriptStringTest, WidestAllowedFieldsStayWhole) {
    EXPECT_EQ(FormatScriptString("%64d", 1), std::string(63, ' ') + "1");
    const std::string fraction = FormatScriptString("%64.64f", 0x8000);
    EXPECT_EQ(fraction.size(), 71U); // "-32768." and 64 decimals
    EXPECT_TRUE(fraction.starts_with("-32768.000"));
    EXPECT_EQ(FormatScriptString("%------------------------5d|", 1), "1    |");
}

TEST(FormatScriptTextTest, MissingStringsGiveTheirErrorText) {
    // The lookup holds one entry, so index 1 is out of range, and a default-built lookup holds
    // none. All three give kMissingStringText, including the entry path.
    const ScriptStringLookup strings = StringTableLookup({"first %d"});
    EXPECT_EQ(FormatScriptText(strings, 0, 4), "first 4");
    EXPECT_EQ(FormatScriptText(strings, 1, 4), kMissingStringText);
    EXPECT_EQ(FormatEntryValue(strings, 1, 4), kMissingStringText);
    EXPECT_EQ(FormatScriptText(ScriptStringLookup{}, 0, 4), kMissingStringText);
}

// The process-wide compiler's strings, as the run thread and the page see them.
TEST(FormatScriptTextTest, LooksUpTheCompiledScriptsStrings) {
    // The process id keeps the folder apart from other test processes. This test uses the
    // process-wide compiler through OpenScript and CompileScript, not a ScriptCompiler object.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lk_script_text_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder); // the compile writes its listing here
    std::ofstream(folder / "strings.lks") << " disp \"count=%d\", 5\n disp \"Gain %x\", 5\n stop\n";
    ASSERT_TRUE(OpenScript(folder / "strings.lks"));
    CompileScript();
    // String 0 is the first disp literal, so 0xFFFE formats as -2. String 1 is "Gain %x", whose
    // entry text for 0x1F is "$1f".
    EXPECT_EQ(FormatScriptText(0, 0xFFFE), "count=-2");
    EXPECT_EQ(FormatEntryValue(1, 0x1F), "$1f");
    ReleaseScript();
    // Once the script is released, no strings remain and index 0 gives the missing text.
    EXPECT_EQ(FormatScriptText(0, 1), kMissingStringText);
    // The previous directory is restored before the folder is removed.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

class FormatEntryStringTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatEntryStringTest, GivesTheValueAsTheDialogShowsIt) {
    EXPECT_EQ(FormatEntryString(GetParam().text, GetParam().value), GetParam().expected);
}

// %x and %X give "$" and unpadded hex in matching case, so "%4x" of 0xABCD gives "$abcd". %u, %c
// and strings with no conversion give unsigned decimal, %f gives uppercase "$" hex, and %b gives
// "0b" with the same digit rules as formatting. %d, %q and %s are refused, while "%%" is not a
// conversion.
INSTANTIATE_TEST_SUITE_P(
    TypeLetters, FormatEntryStringTest,
    testing::Values(
        FormatCase{"Gain %x", 0x1F, "$1f"}, FormatCase{"Gain %X", 0x1F, "$1F"},
        FormatCase{"Gain %4x", 0xABCD, "$abcd"}, FormatCase{"n %u", 0xFFFF, "65535"},
        FormatCase{"n %c", 66, "66"}, FormatCase{"f %f", 0xFFFF, "$FFFF"},
        FormatCase{"bits %4b", 5, "0b0101"}, FormatCase{"bits %b", 0x8000, "0b1000000000000000"},
        FormatCase{"plain", 0xFFFF, "65535"}, FormatCase{"100%%", 3, "3"},
        FormatCase{"n %d", 1, InvalidType("n %d")}, FormatCase{"n %q", 1, InvalidType("n %q")},
        FormatCase{"n %s", 1, InvalidType("n %s")}, FormatCase{"n %", 1, InvalidType("n %")},
        FormatCase{"n %99999x", 1, WidthTooLarge("n %99999x")}),
    ::lk::test::PrintedCaseName());

// word is checked only when kind is Accepted, and message is the text expected for the outcome.
struct EntryCase {
    std::string typed;
    EntryOutcome::Kind kind;
    std::uint16_t word;
    std::string_view message;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << "typed " << c.typed;
}

class ParseEntryValueTest : public testing::TestWithParam<EntryCase> {};

// Each typed text is either accepted with a word, asked for again with a message, or aborted with
// a message.
TEST_P(ParseEntryValueTest, AcceptsAsksAgainOrAborts) {
    const EntryOutcome outcome = ParseEntryValue(GetParam().typed);
    EXPECT_EQ(outcome.kind, GetParam().kind);
    EXPECT_EQ(outcome.message, GetParam().message);
    if (GetParam().kind == EntryOutcome::Kind::Accepted) {
        EXPECT_EQ(outcome.word, GetParam().word);
    }
}

using Kind = EntryOutcome::Kind;

// A "$" or "0x" prefix may repeat ("$$ffff", "0x0x12"). A bad digit, a trailing space or no digits
// at all aborts rather than asking again, while a value above 0xFFFF, however long, asks again as
// out of range.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, ParseEntryValueTest,
                         testing::Values(EntryCase{"0x00ff", Kind::Accepted, 255, ""},
                                         EntryCase{"$1f", Kind::Accepted, 0x1F, ""},
                                         EntryCase{"$$ffff", Kind::Accepted, 0xFFFF, ""},
                                         EntryCase{"0x0x12", Kind::Accepted, 0x12, ""},
                                         EntryCase{"$1G", Kind::Abort, 0, kEntryNotNumberText},
                                         EntryCase{"0x1 ", Kind::Abort, 0, kEntryNotNumberText},
                                         EntryCase{"$", Kind::Abort, 0, kEntryNotNumberText},
                                         EntryCase{"0x", Kind::Abort, 0, kEntryNotNumberText},
                                         EntryCase{"$10000", Kind::AskAgain, 0,
                                                   kEntryOutOfRangeText},
                                         EntryCase{"$FFFFFFFFFFFFFFFFFFFFFFFF", Kind::AskAgain, 0,
                                                   kEntryOutOfRangeText}),
                         ::lk::test::PrintedCaseName());

// Surrounding spaces are allowed only for decimal, so " $12" is not a number, and "0X" is not
// taken as a prefix. The range is -32768 to 65535, and negatives become two's complement: -1 gives
// 0xFFFF, and -32677 gives 65536 - 32677 = 0x805B. Every decimal failure asks again rather than
// aborting.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ParseEntryValueTest,
    testing::Values(EntryCase{"12", Kind::Accepted, 12, ""},
                    EntryCase{"  42  ", Kind::Accepted, 42, ""},
                    EntryCase{"65535", Kind::Accepted, 0xFFFF, ""},
                    EntryCase{"-1", Kind::Accepted, 0xFFFF, ""},
                    EntryCase{"-32677", Kind::Accepted, 0x805B, ""},
                    EntryCase{"-32678", Kind::Accepted, 0x805A, ""},
                    EntryCase{"-32768", Kind::Accepted, 0x8000, ""},
                    EntryCase{"-32769", Kind::AskAgain, 0, kEntryOutOfRangeText},
                    EntryCase{"65536", Kind::AskAgain, 0, kEntryOutOfRangeText},
                    EntryCase{"99999999999999999999", Kind::AskAgain, 0, kEntryOutOfRangeText},
                    EntryCase{"12a", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"   ", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"-", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"1-2", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"12 34", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{" $12", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"0X12", Kind::AskAgain, 0, kEntryNotNumberText}),
    ::lk::test::PrintedCaseName());

// The default text of a "%b" prompt is read back when the user keeps it.
INSTANTIATE_TEST_SUITE_P(
    Binary, ParseEntryValueTest,
    testing::Values(EntryCase{"0b0101", Kind::Accepted, 5, ""},
                    EntryCase{"0b1111111111111111", Kind::Accepted, 0xFFFF, ""},
                    EntryCase{"0b10000000000000000", Kind::AskAgain, 0, kEntryOutOfRangeText},
                    EntryCase{"0b102", Kind::AskAgain, 0, kEntryNotNumberText},
                    EntryCase{"0b", Kind::AskAgain, 0, kEntryNotNumberText}),
    ::lk::test::PrintedCaseName());

// For each prompt type and edge value, the dialog's default text parses back to the same word, so
// keeping the default leaves the value unchanged; for example %f with 0x8000 shows "$8000", which
// reads back as 0x8000.
TEST(ParseEntryValueTest, ReadsBackEveryDefaultText) {
    for (const char* prompt : {"%x", "%X", "%u", "%c", "%f", "%b", "%3b", "none"}) {
        for (const std::uint16_t value : {0, 1, 0x7FFF, 0x8000, 0xFFFF}) {
            const EntryOutcome outcome = ParseEntryValue(FormatEntryString(prompt, value));
            EXPECT_EQ(outcome.kind, Kind::Accepted) << prompt << " " << value;
            EXPECT_EQ(outcome.word, value) << prompt;
        }
    }
}

// An empty expected value means the number has no error text.
struct ErrorCase {
    unsigned number;
    std::optional<std::string> expected;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << "error " << c.number;
}

class RunTimeErrorTextTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(RunTimeErrorTextTest, FillsInLineOrFile) {
    EXPECT_EQ(RunTimeErrorText(GetParam().number, 12, "out/data.txt"), GetParam().expected);
}

// Number 0 and numbers above 22 have no text. 20 and 22 both give the framing text with no line
// number, and 11 and 12 name the file instead of a line.
INSTANTIATE_TEST_SUITE_P(
    Table, RunTimeErrorTextTest,
    testing::Values(
        ErrorCase{0, std::nullopt}, ErrorCase{1, "\r\nError PC out of range at line 12"},
        ErrorCase{3, "\r\nError Data index out of range at line 12"},
        ErrorCase{10, "\r\nError Attempt to read past end of file at line 12"},
        ErrorCase{11, "\r\nError Failed to open file out/data.txt for writing"},
        ErrorCase{12, "\r\nError Failed to open file out/data.txt for reading"},
        ErrorCase{13, "\r\nError Static buffers allocation exceeds allowed size at line 12"},
        ErrorCase{19, "\r\nError Uplink buffer is smaller than requested space at line 12"},
        ErrorCase{20, "\r\nSerial framing error"}, ErrorCase{22, "\r\nSerial framing error"},
        ErrorCase{23, std::nullopt}, ErrorCase{0xFFFFFFFFU, std::nullopt}),
    ::lk::test::PrintedCaseName());

// For 1 to 19, every text exists and starts with CR LF "Error ". Each ends with its line number
// except 11 and 12, and no '%' is left, so every placeholder has been filled.
TEST(RunTimeErrorTextTest, EveryNumberedErrorNamesItsLine) {
    for (unsigned number = 1; number <= 19; ++number) {
        const std::optional<std::string> text = RunTimeErrorText(number, 345, "f");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->starts_with("\r\nError "));
        const bool namesFile = number == 11 || number == 12;
        EXPECT_EQ(text->ends_with(" at line 345"), !namesFile) << number;
        EXPECT_EQ(text->find('%'), std::string::npos);
    }
}

} // namespace
} // namespace lk::script
