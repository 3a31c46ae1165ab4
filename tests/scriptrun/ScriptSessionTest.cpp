// The script session and its run thread against a scripted board: the board's messages are
// played after the frames that start or resume the script, and the host's answers checked.
#include "script/ScriptSession.h"

#include "board/CLK3100Brd.h"
#include "support/HangWatchdog.h"
#include "support/ScriptUi.h"
#include "support/ScriptedDriver.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace lk::script {
namespace {

using test::Bytes;
using test::Scripted;
namespace fs = std::filesystem;

constexpr std::uint8_t kStart = 0x0A, kAbort = 0x0B, kResume = 0x13, kQueryTrace = 0x19;

class ScriptSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
        // Only the second after an abort really passes (shortened): it lets the run thread
        // take the board's end report before the trace query drains the queue.
        board.SetSleepFunction([](unsigned ms) {
            if (ms >= 1000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        Scripted().acceptAnyWrite = true;
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        // The session goes away next, whatever its run thread waits for.
        teardown.Arm(std::chrono::seconds(10), "the session going away");
    }

    // Writes the script and runs it; the board's messages come in reply to StartScript.
    void Run(const std::string& source, Bytes boardMessages, Bytes traceAnswer = {0x7E, 0x15}) {
        std::ofstream(folder / "test.pes") << source;
        Scripted().replyToCode[kStart].push_back(std::move(boardMessages));
        Scripted().replyToCode[kQueryTrace].push_back(std::move(traceAnswer));
        session.Run((folder / "test.pes").string(), folder.string() + "/");
    }
    // Lets the user-interface side work until the run has ended.
    void Finish() {
        ASSERT_TRUE(ui.RunUntil([&] { return ended(); }));
    }
    bool ended() const {
        const auto& lines = session.results().lines();
        return !lines.empty() &&
               (lines.back().starts_with("Script finished") ||
                lines.back().starts_with("Script aborted") || lines.back().starts_with("Error") ||
                lines.back().starts_with("\r\nError"));
    }
    std::vector<std::string> Lines() const {
        return {session.results().lines().begin(), session.results().lines().end()};
    }
    // Waits (bounded) until the run thread has queued all the window may owe it, so that its
    // next request holds it back.
    bool HeldBackByTheWindow() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session.PendingRequests() < ScriptSession::kMaxPendingOutput) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames the host wrote with this code.
    std::vector<Bytes> Sent(std::uint8_t code) const {
        std::vector<Bytes> frames;
        for (const auto& write : Scripted().writes) {
            if (write.size() >= 2 && write[0] == 0x7E && write[1] == code) {
                frames.push_back(write);
            }
        }
        return frames;
    }

    test::HangWatchdog teardown; // outlives every member below
    fs::path folder = fs::temp_directory_path() / ("lk-session-" + std::to_string(getpid()));
    CLK3100Brd board;
    test::UiQueue ui;
    test::ScriptedView view;
    ScriptSession session{board, view, ui.Dispatcher()};
};

// AddText with string index and value; ScriptEnd finished or aborted at a command index.
Bytes AddText(std::uint8_t index, std::uint16_t value) {
    return {0x7E, 0x08, index, static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
const Bytes kFinished = {0x7E, 0x0C, 0x00, 0x00, 0x03};

TEST_F(ScriptSessionTest, OutputJoinsContinuedLinesAndEndsFinished) {
    Run("x word 5\n"
        "  disp \"step\\c\"\n"
        "  disp \"done %d\", x\n"
        "  disp \"count=%u\", x\n"
        "  stop\n",
        Join({AddText(0, 0), AddText(1, 0xFFFE), AddText(2, 0xFFFE), kFinished}), {0x7E, 0x16});
    EXPECT_TRUE(session.controls().running);
    Finish();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Script running...", "stepdone -2", "count=65534",
                                                 "Script finished"}));
    EXPECT_FALSE(session.controls().running);
    EXPECT_TRUE(session.controls().seeTraceEnabled);
    EXPECT_TRUE(session.controls().resultsEnabled);
    // The run thread sleeps on the receive event: one character received wakes it.
    const auto notifications = Scripted().ArgumentsOf("FT_SetEventNotification");
    ASSERT_FALSE(notifications.empty());
    EXPECT_EQ(notifications.front(), "1,event");
}

TEST_F(ScriptSessionTest, CompileErrorsAreListedAndNothingIsSent) {
    Run("  bogus 1\n  copy 1\n", {});
    EXPECT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0].rfind("Line 1", 0), 0u) << Lines()[0];
    EXPECT_TRUE(Scripted().writes.empty());
    EXPECT_TRUE(session.controls().resultsEnabled);
    EXPECT_FALSE(session.controls().seeTraceEnabled);
}

TEST_F(ScriptSessionTest, ScriptTooLargeSendsNothing) {
    std::string source;
    for (int i = 0; i < 4097; ++i) {
        source += "  cls\n";
    }
    Run(source, {});
    EXPECT_EQ(Lines(), std::vector<std::string>{"Error Script too large"});
    EXPECT_TRUE(Scripted().writes.empty());
}

TEST_F(ScriptSessionTest, MissingScriptFileIsReported) {
    session.Run((folder / "absent.pes").string(), folder.string() + "/");
    EXPECT_EQ(view.errors, std::vector<std::string>{"Error - Unable to open file"});
}

TEST_F(ScriptSessionTest, DialogAnswersResumeTheBoard) {
    // Message OK, then Yes, then No, then an entry typed wrong once, then accepted.
    const Bytes afterStart = {0x7E, 0x0A, 0, 0, 0};
    Scripted().replyToCode[kResume] = {
        {0x7E, 0x19, 1, 0, 0}, {0x7E, 0x19, 1, 0, 0}, {0x7E, 0x1A, 2, 0, 0x1F}, kFinished};
    view.answers = {true, true, false, std::string("12a"), std::string("0x00ff")};
    Run("x word\n"
        "  dialog \"hello\"\n"
        "  dialogyesno \"sure?\", x\n"
        "  dialogentry \"Gain %x\", x\n"
        "  stop\n",
        afterStart);
    Finish();
    EXPECT_EQ(view.shown,
              (std::vector<std::string>{"message: hello", "yesno: sure?", "yesno: sure?",
                                        "entry: Gain 1f [$1f]", "entry: Gain 1f [12a]"}));
    EXPECT_EQ(view.errors,
              std::vector<std::string>{"Error - Value must be hexadecimal or integer"});
    const auto resumes = Sent(kResume);
    ASSERT_EQ(resumes.size(), 4u);
    EXPECT_EQ(resumes[0], (Bytes{0x7E, 0x13, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(resumes[1], (Bytes{0x7E, 0x13, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(resumes[2], (Bytes{0x7E, 0x13, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(resumes[3], (Bytes{0x7E, 0x13, 0, 0xFF, 0, 0, 0, 0}));
}

TEST_F(ScriptSessionTest, CancelAbortsAndTheBoardsEndReportsTheLine) {
    Scripted().replyToCode[kAbort] = {{0x7E, 0x0C, 0x01, 0x00, 0x01}};
    Scripted().replyToCode[kQueryTrace] = {{0x7E, 0x16}}; // asked by Abort, then by the end
    view.answers = {false};
    Run("  cls\n  dialog \"stop me\"\n  stop\n", {0x7E, 0x0A, 0, 0, 0});
    Finish();
    EXPECT_EQ(Sent(kAbort).size(), 1u);
    EXPECT_TRUE(Sent(kResume).empty());
    EXPECT_EQ(Lines().back(), "Script aborted at line 2");
    EXPECT_EQ(view.communicationFailures, 0);
}

TEST_F(ScriptSessionTest, AbortWaitsForTheEndReportBeforeTheTraceQuery) {
    // No time passes in the waits: the trace query must still not race the run thread for
    // the board's end report.
    board.SetSleepFunction([](unsigned) {});
    Scripted().replyToCode[kAbort] = {{0x7E, 0x0C, 0x01, 0x00, 0x01}};
    Scripted().replyToCode[kQueryTrace] = {{0x7E, 0x16}};
    view.answers = {false};
    Run("  cls\n  dialog \"stop me\"\n  stop\n", {0x7E, 0x0A, 0, 0, 0});
    Finish();
    EXPECT_EQ(Lines().back(), "Script aborted at line 2");
    EXPECT_EQ(view.communicationFailures, 0);
}

TEST_F(ScriptSessionTest, BadHexEntryAbortsTheRun) {
    Scripted().replyToCode[kAbort] = {{0x7E, 0x0C, 0x01, 0x00, 0x00}};
    Scripted().replyToCode[kQueryTrace] = {{0x7E, 0x16}}; // asked by Abort, then by the end
    view.answers = {std::string("$1G")};
    Run("x word 0\n  dialogentry \"v\", x\n  stop\n", {0x7E, 0x1A, 0, 0, 0});
    Finish();
    EXPECT_EQ(view.errors,
              std::vector<std::string>{"Error - Value must be hexadecimal or integer"});
    EXPECT_EQ(Sent(kAbort).size(), 1u);
    EXPECT_EQ(Lines().back(), "Script aborted at line 2");
}

TEST_F(ScriptSessionTest, RunTimeErrorNamesTheSourceLine) {
    Run("  cls\n\n  cls\n  stop\n", {0x7E, 0x0D, 0x03, 0x00, 0x01});
    Finish();
    EXPECT_EQ(Lines().back(), "\r\nError Data index out of range at line 3");
    EXPECT_FALSE(session.controls().seeTraceEnabled);
}

TEST_F(ScriptSessionTest, MissingReadFileEndsTheRun) {
    Run("  fopenr \"absent.txt\", \"%d\", x\nx word\n  stop\n", {0x7E, 0x05, 0, 1});
    Finish();
    EXPECT_EQ(Lines().back(), "Error: Unable to open file: absent.txt");
}

TEST_F(ScriptSessionTest, ReadFileIsReportedCountedAndSent) {
    std::ofstream(folder / "in.txt") << "12 ; first\n  7\n\n; only a comment\n0x10\n";
    Scripted().replyToCode[0x14] = {Join({{0x7E, 0x0B, 0, 0, 0, 0}, kFinished})};
    Run("x word\n  fopenr \"in.txt\", \"%i\", x\n  filer x\n  stop\n", {0x7E, 0x05, 0, 1});
    Finish();
    EXPECT_EQ(Lines()[1], "Opened text file, 3 data \n");
    EXPECT_EQ(Sent(0x14), (std::vector<Bytes>{{0x7E, 0x14, 0, 0, 0, 3}}));
    EXPECT_EQ(Sent(0x0D), (std::vector<Bytes>{{0x7E, 0x0D, 0, 6, 0, 12, 0, 7, 0, 0x10}}));
}

TEST_F(ScriptSessionTest, StoreBlockIsAcknowledgedAndStored) {
    const Bytes block = {0x7E, 0x18, 1, 0, 2, 0x12, 0x34, 0xAB, 0xCD};
    Run("  fopenw \"out\\\\data.bin\"\n  filew \"%d\", 1\n  stop\n",
        Join({{0x7E, 0x06, 0, 0, 0, 0, 1}, block, {0x7E, 0x38}, kFinished}));
    Finish();
    EXPECT_EQ(Sent(0x21).size(), 1u);
    EXPECT_EQ(Sent(0x39).size(), 1u); // the close acknowledged
    std::ifstream stored(folder / "out" / "data.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stored), {}};
    EXPECT_EQ(bytes, std::string("\x12\x34\xAB\xCD"));
}

TEST_F(ScriptSessionTest, FullReceiveQueueAbortsTheBoard) {
    Bytes flood(0xC000, 0x00);
    Run("  cls\n  stop\n", flood);
    Finish();
    EXPECT_EQ(Lines().back(), "Error: Rx Queue is full");
    EXPECT_EQ(Sent(kAbort).size(), 1u);
}

TEST_F(ScriptSessionTest, LinkFailureWhileReceivingIsACommunicationFailure) {
    Run("  cls\n  stop\n", {});
    {
        const std::lock_guard lock(Scripted().mutex); // the run thread is reading
        Scripted().failStatus = true;
    }
    ASSERT_TRUE(ui.RunUntil([&] { return view.communicationFailures > 0; }));
}

TEST_F(ScriptSessionTest, OutputIsTakenInBatchesAndAWindowFarBehindHoldsTheThread) {
    Bytes flood;
    for (int i = 0; i < 9000; ++i) { // more than the session queues for a window
        const Bytes text = AddText(0, static_cast<std::uint16_t>(i));
        flood.insert(flood.end(), text.begin(), text.end());
    }
    Run("  disp \"n %u\"\n  stop\n", flood);
    // The window does not run: the thread queues what it may and then waits; going away
    // must still end it.
    ASSERT_TRUE(HeldBackByTheWindow());
    EXPECT_EQ(session.results().lines().size(), 1u); // only "Script running..."
    // Nothing is lost: once the window runs it gets every line, the newest 500 kept.
    ASSERT_TRUE(ui.RunUntil([&] { return session.results().lines().back() == "n 8999"; }));
    EXPECT_EQ(session.results().lines().size(), 500u);
    EXPECT_EQ(session.results().lines().front(), "n 8500");

    // Once more, and the session goes away while the thread waits for the window.
    Run("  disp \"n %u\"\n  stop\n", flood);
    ASSERT_TRUE(HeldBackByTheWindow());
}

TEST_F(ScriptSessionTest, CorruptedBlockCountIsACommunicationError) {
    // A block count of 4095 would swallow the end report that follows.
    Run("  fopenw \"out.bin\"\n  filew \"%d\", 1\n  stop\n",
        Join({{0x7E, 0x06, 0, 0, 0, 0, 1}, {0x7E, 0x18, 1, 0x0F, 0xFF, 0, 1}, kFinished}));
    ASSERT_TRUE(ui.RunUntil([&] { return view.communicationFailures > 0; }));
    EXPECT_EQ(Lines().back(),
              "Error: Corrupted message from the board: a block of 4095 values (it sends at "
              "most 47)");
    EXPECT_TRUE(Sent(0x21).empty());
}

// The run thread's own frames: when the link takes none, the board would wait for them for
// good; the run ends with the communication error instead.
struct RunThreadFrameCase {
    const char* name;
    std::uint8_t failingCode;
    Bytes boardMessages; // after StartScript
    Bytes afterReport;   // the board's next messages once the file was reported open
};

class RunThreadFrame : public ScriptSessionTest,
                       public ::testing::WithParamInterface<RunThreadFrameCase> {};

TEST_P(RunThreadFrame, ThatCannotBeSentEndsTheRun) {
    std::ofstream(folder / "in.txt") << "1\n2\n3\n";
    Scripted().failFrameCodes = {GetParam().failingCode};
    Scripted().replyToCode[0x14] = {GetParam().afterReport};
    Run("x word\n  fopenr \"in.txt\", \"%d\", x\n  filer x\n  fopenw \"out.bin\"\n"
        "  filew \"%d\", 1\n  stop\n",
        GetParam().boardMessages);
    ASSERT_TRUE(ui.RunUntil([&] { return view.communicationFailures > 0; }));
    EXPECT_EQ(view.communicationFailures, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunThreadFrame,
    ::testing::Values(
        RunThreadFrameCase{"ReportFileOpened", 0x14, {0x7E, 0x05, 0, 1}, {}},
        RunThreadFrameCase{"SendFileData", 0x0C, {0x7E, 0x05, 0, 1}, {0x7E, 0x0B, 0, 0, 0, 2}},
        RunThreadFrameCase{"SendFileDataShort", 0x0D, {0x7E, 0x05, 0, 1}, {0x7E, 0x0B, 0, 0, 0, 5}},
        RunThreadFrameCase{
            "AcknowledgeBlock", 0x21, {0x7E, 0x06, 2, 0, 0, 0, 1, 0x7E, 0x18, 3, 0, 1, 0, 1}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptSessionTest, LinkLostWhileAMessageIsShownIsReportedOnce) {
    view.answers = {true};
    view.whileShown = [&] {
        {
            const std::lock_guard lock(Scripted().mutex); // the run thread is reading
            Scripted().failStatus = true;
            Scripted().failCall = "FT_Write";
        }
        // The run thread finds the link gone and reports it before the user answers.
        ASSERT_TRUE(ui.WaitForCall());
    };
    Run("  dialog \"hello\"\n  stop\n", {0x7E, 0x0A, 0, 0, 0});
    ASSERT_TRUE(ui.RunUntil([&] { return view.communicationFailures > 0; }));
    // The answer could not be sent, and the thread's report of the same failure follows.
    ASSERT_TRUE(ui.RunUntil([&] { return !ui.WaitForCall(std::chrono::milliseconds(0)); }));
    EXPECT_EQ(view.communicationFailures, 1);
}

TEST_F(ScriptSessionTest, TextFormatThatIsNoIntegerConversionIsNamed) {
    std::ofstream(folder / "in.txt") << "1.5\n";
    Run("x word\n  fopenr \"in.txt\", \"%f\", x\n  stop\n", {0x7E, 0x05, 0, 1});
    Finish();
    EXPECT_EQ(Lines().back(), "Error: Unable to read file: in.txt: its format \"%f\" is not one "
                              "integer conversion (%d, %i, %u, %x, %X or %o)");
    EXPECT_TRUE(Sent(0x14).empty());
}

// A disk that takes no more bytes: the values wait in the file's buffer until it is closed.
ssize_t DiskFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

struct StoreLossCase {
    const char* name;
    Bytes end; // how the run ends after the values were stored
    const char* endLine;
};

class StoreLostAtTheEnd : public ScriptSessionTest,
                          public ::testing::WithParamInterface<StoreLossCase> {};

TEST_P(StoreLostAtTheEnd, IsTheRunsLastLine) {
    session.SetFileWrite(DiskFull);
    Run("  fopenw \"store.bin\"\n  filew \"%d\", 1\n  stop\n", Join({{0x7E, 0x06, 0, 0, 0, 0, 1},
                                                                     {0x7E, 0x09, 1, 0, 1},
                                                                     {0x7E, 0x09, 1, 0, 2},
                                                                     GetParam().end}));
    ASSERT_TRUE(ui.RunUntil([&] { return Lines().back().starts_with("Error: Unable to store"); }));
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[lines.size() - 2], GetParam().endLine);
    EXPECT_EQ(lines.back(), "Error: Unable to store data: store.bin");
    EXPECT_EQ(fs::file_size(folder / "store.bin"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLostAtTheEnd,
    ::testing::Values(StoreLossCase{"Finished", kFinished, "Script finished"},
                      StoreLossCase{"RunTimeError",
                                    {0x7E, 0x0D, 0x03, 0x00, 0x01},
                                    "\r\nError Data index out of range at line 2"},
                      StoreLossCase{
                          "Aborted", {0x7E, 0x0C, 0x01, 0x00, 0x02}, "Script aborted at line 3"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptSessionTest, StoreLostWhenTheScriptOpensTheNextFileEndsTheRun) {
    session.SetFileWrite(DiskFull);
    Run("  fopenw \"store.bin\"\n  filew \"%d\", 1\n  fopenw \"next.bin\"\n  stop\n",
        Join({{0x7E, 0x06, 0, 0, 0, 0, 1},
              {0x7E, 0x09, 1, 0, 1},
              {0x7E, 0x06, 2, 0, 0, 0, 1},
              kFinished}));
    Finish();
    EXPECT_EQ(Lines().back(), "Error: Unable to store data: store.bin");
    EXPECT_FALSE(fs::exists(folder / "next.bin"));
    EXPECT_EQ(Sent(kAbort).size(), 1u);
}

// Abort while the run thread waits for the window: it must not wait for the thread that waits
// for it, and the board's end report must still close the run.
TEST_F(ScriptSessionTest, AbortWhileADialogRequestWaitsShowsNoDialogAndEndsTheRun) {
    board.SetSleepFunction([](unsigned) {});
    Scripted().replyToCode[kAbort] = {{0x7E, 0x0C, 0x01, 0x00, 0x01}};
    Scripted().replyToCode[kQueryTrace] = {{0x7E, 0x16}, {0x7E, 0x16}};
    Run("  cls\n  dialog \"stop me\"\n  stop\n", {0x7E, 0x0A, 0, 0, 0});
    ASSERT_TRUE(ui.WaitForCall()); // the dialog request is queued, not yet handled
    session.Abort();
    Finish();
    EXPECT_TRUE(view.shown.empty());
    EXPECT_TRUE(Sent(kResume).empty());
    EXPECT_EQ(Lines().back(), "Script aborted at line 2");
    EXPECT_TRUE(session.controls().seeTraceEnabled);
    EXPECT_EQ(view.communicationFailures, 0);
}

TEST_F(ScriptSessionTest, AbortWhileTheOutputQueueHoldsTheThreadEndsTheRun) {
    board.SetSleepFunction([](unsigned) {});
    Bytes flood;
    for (int i = 0; i < 9000; ++i) {
        const Bytes text = AddText(0, static_cast<std::uint16_t>(i));
        flood.insert(flood.end(), text.begin(), text.end());
    }
    Scripted().replyToCode[kAbort] = {{0x7E, 0x0C, 0x01, 0x00, 0x00}};
    Scripted().replyToCode[kQueryTrace] = {{0x7E, 0x15}, {0x7E, 0x15}};
    Run("  disp \"n %u\"\n  stop\n", flood);
    // Whenever the abort comes, the thread has more lines to hand over than the window may
    // hold back before the end report, and the window takes none until Abort returns.
    session.Abort();
    Finish();
    EXPECT_EQ(Lines().back(), "Script aborted at line 1");
    EXPECT_EQ(Lines()[Lines().size() - 2], "n 8999");
}

TEST_F(ScriptSessionTest, ClosingWhileADialogWaitsEndsTheThread) {
    Run("  dialog \"wait\"\n  stop\n", {0x7E, 0x0A, 0, 0, 0});
    // The request is queued but never handled: the session goes away first, within the
    // bound the teardown sets.
    EXPECT_TRUE(session.controls().running);
}

} // namespace
} // namespace lk::script
