// The results list: the 500-line cap and the "\c" joining of script output.
#include "script/ResultsList.h"

#include "script/ScriptText.h"

#include <gtest/gtest.h>

namespace lk::script {
namespace {

using Lines = std::deque<std::string>;

// Each row is the input, the text left after stripping, and whether a continuation was found. Only
// a "\c" at the very end counts, so "a\cb" and a lone backslash are left alone.
TEST(StripLineContinuationTest, RemovesOnlyATrailingBackslashC) {
    for (const auto& [text, stripped, found] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"step\\c", "step", true},
                                                                 {"\\c", "", true},
                                                                 {"a\\cb", "a\\cb", false},
                                                                 {"c", "c", false},
                                                                 {"\\", "\\", false}}) {
        // StripLineContinuation edits its argument in place, so each row works on a copy and the
        // original text stays available for the failure message.
        std::string copy = text;
        EXPECT_EQ(StripLineContinuation(copy), found) << text;
        EXPECT_EQ(copy, stripped);
    }
}

// A trailing "\c" sets continueLine, and the next AddOutput is appended to the last line instead
// of starting one. That join then clears the flag, so "next" begins a new line.
TEST(ResultsListTest, JoinsOutputAfterBackslashC) {
    ResultsList list;
    list.AddOutput("step\\c");
    EXPECT_TRUE(list.continueLine());
    list.AddOutput("done");
    EXPECT_EQ(list.lines(), Lines{"stepdone"});
    EXPECT_FALSE(list.continueLine());
    list.AddOutput("next");
    EXPECT_EQ(list.lines(), (Lines{"stepdone", "next"}));
}

TEST(ResultsListTest, JoinedTextMayContinueAgain) {
    ResultsList list;
    list.AddOutput("a\\c");
    list.AddOutput("b\\c");
    list.AddOutput("c");
    EXPECT_EQ(list.lines(), Lines{"abc"});
}

// AddLine adds a separate line but leaves the pending join set, so "done" attaches to "report",
// the last line, not to "step".
TEST(ResultsListTest, OtherLinesNeitherJoinNorEndTheContinuation) {
    ResultsList list;
    list.AddOutput("step\\c");
    list.AddLine("report");
    EXPECT_EQ(list.lines(), (Lines{"step", "report"}));
    EXPECT_TRUE(list.continueLine());
    // The pending join applies to whatever line is last.
    list.AddOutput("done");
    EXPECT_EQ(list.lines(), (Lines{"step", "reportdone"}));
}

// AddUnjoinedOutput starts a new line despite the join left by "first\c", yet its own trailing
// "\c" sets a fresh join that "!" completes.
TEST(ResultsListTest, UnjoinedOutputStartsALineButMayContinue) {
    ResultsList list;
    list.AddOutput("first\\c");
    list.AddUnjoinedOutput("Error: x\\c");
    list.AddOutput("!");
    EXPECT_EQ(list.lines(), (Lines{"first", "Error: x!"}));
}

// 501 added lines with a cap of kMaxLines leave lines "1" to "500", so line "0" is the only one
// dropped.
TEST(ResultsListTest, The501stLinePushesOutTheFirst) {
    ResultsList list;
    for (int i = 0; i < 501; ++i) {
        list.AddLine(std::to_string(i));
    }
    ASSERT_EQ(list.lines().size(), ResultsList::kMaxLines);
    EXPECT_EQ(list.lines().front(), "1");
    EXPECT_EQ(list.lines().back(), "500");
}

// 499 lines plus "x" fill the list to 500. Joining "y" rewrites that last line rather than adding
// one, so nothing is pushed out and "0" stays first.
TEST(ResultsListTest, JoiningAFullListKeepsItsFirstLine) {
    ResultsList list;
    for (int i = 0; i < 499; ++i) {
        list.AddLine(std::to_string(i));
    }
    list.AddOutput("x\\c");
    list.AddOutput("y");
    EXPECT_EQ(list.lines().size(), 500U);
    EXPECT_EQ(list.lines().front(), "0");
    EXPECT_EQ(list.lines().back(), "xy");
}

// AddUnchecked appends without trimming, which leaves 501 lines. The next AddLine trims back to
// 500, dropping both "0" and "1", so "2" becomes first.
TEST(ResultsListTest, UncheckedLinesGoPastTheCapUntilTheNextCheckedLine) {
    ResultsList list;
    for (int i = 0; i < 500; ++i) {
        list.AddLine(std::to_string(i));
    }
    list.AddUnchecked("Script running...");
    EXPECT_EQ(list.lines().size(), 501U);
    list.AddLine("Script finished");
    EXPECT_EQ(list.lines().size(), 500U);
    EXPECT_EQ(list.lines().front(), "2");
    list.Clear();
    EXPECT_TRUE(list.lines().empty());
}

// A view follows the list by these numbers: the first line's number counts every line that
// left the front, and a Clear starts the numbers again and is counted.
TEST(ResultsListTest, NumbersTheFirstLineAndCountsClears) {
    // 503 lines push out "0" to "2", so the first line number is 3. Adding "x" as a new line
    // pushes out "3", which gives 4, and the join of "y" changes nothing further.
    ResultsList list;
    for (int i = 0; i < 503; ++i) {
        list.AddLine(std::to_string(i));
    }
    EXPECT_EQ(list.firstLineNumber(), 3U);
    list.AddOutput("x\\c");
    list.AddOutput("y"); // joined: the last line is rewritten, nothing leaves the front
    EXPECT_EQ(list.firstLineNumber(), 4U);
    EXPECT_EQ(list.lines().front(), "4");
    EXPECT_EQ(list.clearCount(), 0U);
    list.Clear();
    EXPECT_EQ(list.firstLineNumber(), 0U);
    EXPECT_EQ(list.clearCount(), 1U);
}

// ResetContinueLine drops the join set by "a\c", so "b" gets its own line.
TEST(ResultsListTest, ResetEndsAPendingJoin) {
    ResultsList list;
    list.AddOutput("a\\c");
    list.ResetContinueLine();
    list.AddOutput("b");
    EXPECT_EQ(list.lines(), (Lines{"a", "b"}));
}

} // namespace
} // namespace lk::script
