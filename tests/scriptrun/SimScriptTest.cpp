// Real scripts, compiled, downloaded to the simulated kit and run through the run thread and
// the script session, with a scripted view answering the dialogs.
#include "board/CLK3100Brd.h"
#include "script/ScriptSession.h"
#include "sim/Kit.h"
#include "sim/TargetDevice.h"
#include "support/ScriptUi.h"
#include "support/SimKitBoot.h"
#include "support/StandInDrivers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace lk::script {
namespace {

namespace fs = std::filesystem;

// Each script runs on the simulated kit through the built-in provider and through the libftdi
// provider (a stand-in libftdi that plays the same simulated kit).
class SimScript : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Both variables are set with overwrite on, so values left over from the environment or
        // from an earlier test are replaced before the kit boots.
        setenv("LK3100_SIM", "pace=off,header2=plus16", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        // Only the libftdi provider has a reader thread, so only that case needs the short waits
        // handled below.
        const bool readerThread = std::string_view(GetParam()) == "libftdi";
        // The board's waits are replaced so the tests run fast. Waits of 1000 ms or more become 50
        // ms. With the libftdi provider, shorter waits go to the helper along with the board and
        // the requested time. With the built-in provider, shorter waits return at once.
        board.SetSleepFunction([this, readerThread](unsigned ms) {
            // Only the wait after an abort matters here: it lets the end report arrive.
            if (ms >= 1000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            } else if (readerThread) {
                test::SleepUntilBytesQueued(board, ms);
            }
        });
        // If booting fails, a fatal assertion is recorded inside the helper, and the check below
        // stops SetUp before the folder is made.
        lk::test::OpenAndBootSimKit(board, kit, test::DriverNamed(GetParam()));
        if (HasFatalFailure()) {
            return;
        }
        fs::create_directories(folder);
    }
    // Removes the folder together with every file the scripts wrote or the tests placed in it.
    void TearDown() override { fs::remove_all(folder); }

    // The source is always saved as test.pes in the per-test folder. The folder is passed with a
    // trailing slash, so relative names used by a script, such as in.txt or out\values.bin, end up
    // inside it. Run returns while the script is still running (AbortWhileRunning checks running
    // right after it), so callers use Finish or RunUntil to wait.
    void Run(const std::string& source) {
        std::ofstream(folder / "test.pes") << source;
        session.Run((folder / "test.pes").string(), folder.string() + "/");
    }
    // Pumps the UI queue until the session has stopped and its last result line is a finish, abort
    // or error report. On a timeout, the failure message shows the last line.
    void Finish() {
        ASSERT_TRUE(ui.RunUntil([&] {
            const auto& lines = session.results().lines();
            return !session.controls().running && !lines.empty() &&
                   (lines.back() == "Script finished" ||
                    lines.back().starts_with("Script aborted") ||
                    lines.back().find("Error") != std::string::npos);
        })) << (session.results().lines().empty() ? "" : session.results().lines().back());
    }
    // Copies the result lines into a vector so whole transcripts can be compared with EXPECT_EQ.
    std::vector<std::string> Lines() const {
        return {session.results().lines().begin(), session.results().lines().end()};
    }
    // Reads the file in binary as it is on disk; a missing file gives an empty string.
    std::string FileBytes(const std::string& name) const {
        std::ifstream file(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    fs::path folder = fs::temp_directory_path() / ("lk-simscript-" + std::to_string(getpid()));
    CLK3100Brd board;
    std::shared_ptr<sim::Kit> kit;
    test::UiQueue ui;
    test::ScriptedView view;
    // The session takes board, view and ui in its initializer, so it has to stay declared after
    // them.
    ScriptSession session{board, view, ui.Dispatcher()};
};

// A "\c" at the end of a disp string holds back the line break, so "step" and "done" become one
// line. $FFFE stored in a word shows as -2 with %d. No logon runs, so tracing stays off.
TEST_P(SimScript, TextOutputJoinsAndFinishes) {
    Run("x word $FFFE\n"
        "  disp \"step\\c\"\n"
        "  disp \"done\"\n"
        "  disp \"count=%d\", x\n"
        "  disp \"level %q\", 16384\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Script running...", "stepdone", "count=-2",
                                                 "level 0.500015", "Script finished"}));
    EXPECT_FALSE(session.controls().seeTraceEnabled);
}

TEST_P(SimScript, DialogAnswersReachTheScript) {
    // Answers are used one per dialog, in order: OK for the message, yes, the typed text "0x00ff",
    // then no.
    view.answers = {true, true, std::string("0x00ff"), false};
    Run("yes word 0\n"
        "val word 0\n"
        "  dialog \"hello %d\", 7\n"
        "  dialogyesno \"sure?\", yes\n"
        "  dialogentry \"Gain %x\", val\n"
        "  disp \"yes=%d val=%d\", yes\n"
        "  disp \"val=%d\", val\n"
        "  dialogyesno \"again?\", yes\n"
        "  disp \"yes=%d\", yes\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(view.shown, (std::vector<std::string>{"message: hello 7", "yesno: sure?",
                                                    "entry: Gain 0 [$0]", "yesno: again?"}));
    // The first disp has two %d but only one argument, and the unused %d is printed as it stands.
    // The entry "0x00ff" arrives as 255.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Script running...", "yes=1 val=%d", "val=255",
                                                 "yes=0", "Script finished"}));
}

TEST_P(SimScript, CancelAbortsAtTheDialogsLine) {
    // A false answer to a plain message dialog cancels it, and the run stops at that line, counted
    // from 1.
    view.answers = {false};
    Run("  cls\n"
        "  dialog \"continue?\"\n"
        "  disp \"not reached\"\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(Lines().back(), "Script aborted at line 2");
}

TEST_P(SimScript, RegisterWritesAndReadsReachTheDevice) {
    Run("v word 0\n"
        "  write $5A, *$11, 1\n"
        "  read *$E1, v, 1\n"
        "  disp \"E1=%02X\", v\n"
        "  device 2\n"
        "  write $3F1F, *$17, 2\n"
        "  read *$E7, v, 2\n"
        "  disp \"E7=%04X\", v\n"
        "  stop\n");
    Finish();
    // Each read returns what was just written to the same device, so the displayed values match
    // the writes. The first write goes to device 1 because no device command comes before it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Script running...", "E1=5A", "E7=3F1F",
                                                 "Script finished"}));
    EXPECT_EQ(kit->Device(1).Register(0x11), 0x5A);
    EXPECT_EQ(kit->Device(2).Register(0x17), 0x3F1F);
}

TEST_P(SimScript, LoopsAndSubroutines) {
    // The counter goes up before each jsr, so the subroutine adds 1 through 10 and sum reaches 55.
    // Labels and variables start in column 0, and instructions are indented.
    Run("i word 0\n"
        "sum word 0\n"
        "  while i < 10\n"
        "    add 1, i\n"
        "    jsr addi\n"
        "  endwhile\n"
        "  if sum == 55\n"
        "    disp \"sum %d\", sum\n"
        "  else\n"
        "    disp \"wrong\"\n"
        "  endif\n"
        "  stop\n"
        "addi add i, sum\n"
        "  return\n");
    Finish();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Script running...", "sum 55", "Script finished"}));
}

TEST_P(SimScript, RunTimeErrorNamesTheSourceLine) {
    Run("  cls\n"
        "  return\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(Lines().back(), "\r\nError Stack underflow at line 2");
}

TEST_P(SimScript, AbortWhileRunning) {
    Run("loop disp \"tick\"\n"
        "  delay 10\n"
        "  jmp loop\n");
    // The script is still running here because Run returns at once.
    ASSERT_TRUE(session.controls().running);
    ASSERT_TRUE(ui.RunUntil([&] {
        const auto& lines = session.results().lines();
        return !lines.empty() && lines.back() == "tick";
    }));
    session.Abort();
    EXPECT_FALSE(session.controls().running); // the page is back at once
    Finish();
    const std::string last = Lines().back();
    // The abort can land on any of the loop's three lines, so each of them is accepted.
    EXPECT_TRUE(last == "Script aborted at line 1" || last == "Script aborted at line 2" ||
                last == "Script aborted at line 3")
        << last;
}

TEST_P(SimScript, DataFilesReadAndStored) {
    // Text after ';' and blank lines are skipped. That leaves three values (12, 7, 30), which is
    // why n becomes 3 and the third filer gives 30.
    std::ofstream(folder / "in.txt") << "12 ; first\n  7\n\n; comment only\n30\n";
    Run("v word 0\n"
        "n word 0\n"
        "  fopenr \"in.txt\", \"%d\", n\n"
        "  disp \"n=%d\", n\n"
        "  filer v\n"
        "  disp \"v=%d\", v\n"
        "  filer v\n"
        "  filer v\n"
        "  disp \"v=%d\", v\n"
        "  fopenw \"out\\\\values.bin\"\n"
        "  filew \"%d\", $1234\n"
        "  filew \"%d\", 5\n"
        "  fopenw \"tone.wav\", 8000, 1\n"
        "  filew \"%d\", 1\n"
        "  filew \"%d\", 2\n"
        "  filew \"%d\", 3\n"
        "  fclose\n"
        "  fopenw \"lines.txt\"\n"
        "  filew \"value %d\", 42\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Script running...", "Opened text file, 3 data \n",
                                                 "n=3", "v=12", "v=30", "Script finished"}));
    // A doubled backslash in the C++ text reaches the script as "\\", and the file is found under
    // out/values.bin. Each value is stored as two bytes, high byte first.
    EXPECT_EQ(FileBytes("out/values.bin"), std::string("\x12\x34\x00\x05", 4));
    const std::string wav = FileBytes("tone.wav");
    // The length is a 46-byte header plus three 16-bit samples. The header's size fields are
    // checked after fclose.
    ASSERT_EQ(wav.size(), 46u + 6u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<unsigned char>(wav[4]), 38 + 6); // the real count after fclose
    EXPECT_EQ(static_cast<unsigned char>(wav[42]), 6);
    // lines.txt is never closed with fclose, yet its line is in the file once the script stops.
    EXPECT_EQ(FileBytes("lines.txt"), "value 42\n");
}

TEST_P(SimScript, BinaryAndWaveFilesRead) {
    // Five bytes are read as three words, high byte first. The odd last byte becomes the high half
    // of 0x0700.
    std::ofstream(folder / "in.bin", std::ios::binary) << std::string("\x12\x34\xAB\xCD\x07", 5);
    // A mono wave file of three samples: 1, -2, 300.
    std::string wav = "RIFF";
    // Appends v to the wave text as the given number of little-endian bytes.
    const auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    le(38 + 6, 4);
    wav += "WAVEfmt ";
    // These are the fmt chunk fields in WAV order: chunk size 16, PCM format 1, one channel, 8000
    // Hz, 16000 bytes per second, 2-byte blocks and 16 bits per sample.
    le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
    wav += "data";
    // The data chunk is 6 bytes long: the samples 1, 0xFFFE (read as -2) and 300.
    le(6, 4), le(1, 2), le(0xFFFE, 2), le(300, 2);
    std::ofstream(folder / "in.wav", std::ios::binary) << wav;
    Run("v word 0\n"
        "n word 0\n"
        "  fopenr \"in.bin\", \"%d\", n\n"
        "  filer v\n"
        "  disp \"bin %04X\", v\n"
        "  filer v\n"
        "  filer v\n"
        "  disp \"last %04X\", v\n"
        "  fopenr \"in.wav\", \"%d\", n\n"
        "  filer v\n"
        "  filer v\n"
        "  disp \"wav %d\", v\n"
        "  filerc v\n"
        "  disp \"left %d\", v\n"
        "  stop\n");
    Finish();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Script running...", "Opened binary file, 3 words \n", "bin 1234",
                           "last 0700", "Opened wav file, sample rate 8000 ,mono,  3 samples \n",
                           "wav -2", "left 1", "Script finished"}));
}

TEST_P(SimScript, WaveFileFinishedAfterAnAbort) {
    // Each filew in the loop stores one 16-bit value to a two-channel wave file, until the abort.
    Run("  fopenw \"abort.wav\", 8000, 2\n"
        "loop filew \"%d\", 7\n"
        "  disp \"stored\"\n"
        "  delay 1\n"
        "  jmp loop\n");
    // Some values are stored before the abort.
    ASSERT_TRUE(ui.RunUntil([&] {
        const auto& lines = session.results().lines();
        return std::count(lines.begin(), lines.end(), "stored") >= 5;
    }));
    session.Abort();
    Finish();
    const std::string wav = FileBytes("abort.wav");
    ASSERT_GT(wav.size(), 46u);
    // Everything after the 46-byte header is sample data at two bytes per value.
    const std::size_t values = (wav.size() - 46) / 2;
    // Only the three low bytes of the little-endian field are read, which is enough for the sizes
    // this short run produces.
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(wav[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
               static_cast<std::size_t>(static_cast<unsigned char>(wav[at + 2])) << 16;
    };
    // After the abort, both size fields hold the real number of stored values, just as fclose
    // would have left them.
    EXPECT_EQ(le32(42), 2 * values);
    EXPECT_EQ(le32(4), 38 + 2 * values);
}

TEST_P(SimScript, MissingReadFileIsReported) {
    Run("n word 0\n  fopenr \"absent.txt\", \"%d\", n\n  stop\n");
    Finish();
    EXPECT_EQ(Lines().back(), "Error: Unable to open file: absent.txt");
}

TEST_P(SimScript, TraceReadBackNewestFirst) {
    // Writes between logon and logoff are recorded. The write after logoff is not, so the trace
    // holds three entries.
    Run("  logon\n"
        "  write 1, *$11, 1\n"
        "  write 2, *$12, 1\n"
        "  write 3, *$16, 1\n"
        "  logoff\n"
        "  write 4, *$11, 1\n"
        "  stop\n");
    Finish();
    EXPECT_TRUE(session.controls().seeTraceEnabled);
    std::vector<TraceEntry> entries;
    // The trace is read back newest first. The last logged write (3 to $16) is entries[0] and the
    // first (1 to $11) is entries[2], with timestamps that do not increase towards the end.
    ASSERT_TRUE(board.ReadTrace(0, 2048, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].address, 0x16);
    EXPECT_EQ(entries[0].data, 3);
    EXPECT_EQ(entries[2].address, 0x11);
    EXPECT_EQ(entries[2].isRead, 0);
    EXPECT_LE(entries[2].timestampUs, entries[0].timestampUs);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SimScript, ::testing::Values("sim", "libftdi"),
                         [](const auto& testInfo) { return std::string(testInfo.param); });

} // namespace
} // namespace lk::script
