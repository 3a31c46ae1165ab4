// Cutting script text into lines and the comment rules.
#include "script/ScriptLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk::script {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

TEST(SplitScriptLines, LineEndsAndComments) {
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"copy 1, x // note", {"copy 1, x ; note"}},
        {"disp \"a//b\" // c", {"disp \"a;b\" // c"}},
        {"# comment", {"; comment"}},
        {"/ comment", {"; comment"}},
        {"//", {";"}},
        {"ab\0cd\nef"s, {"ab", "ef"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitScriptLines(c.text), c.lines) << c.text;
    }
}

TEST(SplitScriptLines, LongLinesArriveInPieces) {
    const std::string longLine(kMaxLinePiece * 2 + 10, 'x');
    const Lines lines = SplitScriptLines(longLine + "\nend\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), kMaxLinePiece);
    EXPECT_EQ(lines[1].size(), kMaxLinePiece);
    EXPECT_EQ(lines[2], std::string(10, 'x'));
    EXPECT_EQ(lines[3], "end");
    // A line of exactly one piece leaves its line end as an empty line of its own.
    EXPECT_EQ(SplitScriptLines(std::string(kMaxLinePiece, 'y') + "\nz").size(), 3u);
}

// CR LF counts as one line end, as a text-mode read sees it, so a CR LF file is cut into the
// same lines as the LF file with the same text.
TEST(SplitScriptLines, CrLfLinesAreCutLikeLfLines) {
    const struct {
        const char* name;
        std::size_t length;
    } cases[] = {
        {"OneShort", kMaxLinePiece - 2},
        {"CrLfAtThePieceEnd", kMaxLinePiece - 1},
        {"ExactlyOnePiece", kMaxLinePiece},
        {"LongerThanAPiece", kMaxLinePiece + 5},
    };
    for (const auto& c : cases) {
        const std::string line(c.length, 'x');
        const Lines lf = SplitScriptLines(line + "\nend\n");
        EXPECT_EQ(SplitScriptLines(line + "\r\nend\r\n"), lf) << c.name;
        EXPECT_EQ(lf.back(), "end") << c.name;
    }
    EXPECT_EQ(SplitScriptLines(std::string(kMaxLinePiece - 1, 'x') + "\r\nend").size(), 2u);
}

} // namespace
} // namespace lk::script
