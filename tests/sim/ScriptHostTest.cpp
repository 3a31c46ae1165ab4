// A running script's requests to the host and the host's replies: dialogs, data files, static
// buffers sent as blocks, aborts, and the line pacing of the board's messages.
#include "ScriptSupport.h"
#include "sim/BoardSizes.h"
#include "sim/TargetDevice.h"
#include "support/HangWatchdog.h"

#include <chrono>
#include <string>
#include <thread>

namespace lk::sim {
namespace {

using test::Aborted;
using test::AddText;
using test::Bytes;
using test::Concat;
using test::Finished;
using test::RunError;
using test::WordFrame;

// The host's answer to a dialog, sent in a code 19 frame with the answer first.
Bytes Resume(std::uint16_t answer) {
    return WordFrame(19, {answer, 0, 0});
}
// Split into the high and then the low word; 0x10002 goes as 1, 2.
Bytes FileOpened(std::uint32_t count) {
    return WordFrame(20,
                     {static_cast<std::uint16_t>(count >> 16), static_cast<std::uint16_t>(count)});
}
// SendFileData (code 12) or SendFileDataShort (13) with the values first, last, ...
Bytes FileData(std::uint8_t code, std::uint16_t first, std::size_t count) {
    // The length counts bytes, two per value, big-endian: FileData(12, 10, 3) is 7E 0C 00 06
    // followed by 000A 000B 000C.
    Bytes frame{0x7E, code, static_cast<std::uint8_t>(count * 2 >> 8),
                static_cast<std::uint8_t>(count * 2)};
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(first + i);
        frame.push_back(static_cast<std::uint8_t>(value >> 8));
        frame.push_back(static_cast<std::uint8_t>(value));
    }
    return frame;
}
// The count goes as four big-endian bytes.
Bytes RequestFileData(std::uint32_t count) {
    return {0x7E,
            0x0B,
            static_cast<std::uint8_t>(count >> 24),
            static_cast<std::uint8_t>(count >> 16),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count)};
}
Bytes StoreBlock(std::uint8_t format, std::uint16_t first, std::size_t count) {
    Bytes frame = FileData(0x18, first, count);
    // Inserting the format shifts FileData's byte length into bytes 3 and 4, which are then
    // overwritten with the count of values. StoreBlock(0, 0, 47) starts 7E 18 00 00 2F.
    frame.insert(frame.begin() + 2, format);
    frame[3] = static_cast<std::uint8_t>(count >> 8);
    frame[4] = static_cast<std::uint8_t>(count);
    return frame;
}
const Bytes kAbort{0x7E, 0x0B};
const Bytes kAcknowledgeBlock{0x7E, 0x21};
const Bytes kAcknowledgeClose{0x7E, 0x39};

class ScriptHost : public test::ScriptTest {};

TEST_F(ScriptHost, DialogsWaitForTheAnswer) {
    struct Case {
        const char* script;
        Bytes request;
        std::uint16_t answer;
        Bytes after;
    };
    // Each request carries the string index and the script's value. dialogyesno and dialogentry
    // store the answer in A, so the disp after shows it.
    const Case cases[] = {
        {"  dialog \"hi %u\", 3\n  disp \"after\"\n",
         {0x7E, 0x0A, 0, 0x00, 0x03},
         0,
         Concat({AddText(1, 0), Finished(2)})},
        {"A word 9\n  dialogyesno \"sure?\", A\n  disp \"%u\", A\n",
         {0x7E, 0x19, 0, 0x00, 0x09},
         1,
         Concat({AddText(1, 1), Finished(2)})},
        {"A word $20\n  dialogentry \"gain %x\", A\n  disp \"%x\", A\n",
         {0x7E, 0x1A, 0, 0x00, 0x20},
         0x1234,
         Concat({AddText(1, 0x1234), Finished(2)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(c.script);
        Expect(c.request);
        ExpectQuiet();
        Send(Resume(c.answer));
        Expect(c.after);
        ExpectQuiet();
    }
}

TEST_F(ScriptHost, RepliesNobodyWaitsForAreIgnored) {
    // Replies sent before a script, with no request pending or after the end produce no bytes, and
    // the Resume the script does wait for still works.
    Send(Resume(7)); // no script yet
    Run("A word 9\n  dialogyesno \"sure?\", A\n  disp \"%u\", A\n");
    Expect({0x7E, 0x19, 0, 0x00, 0x09});
    for (const Bytes& stray : {FileOpened(5), kAcknowledgeBlock, kAcknowledgeClose,
                               FileData(12, 1, 1), FileData(13, 1, 0)}) {
        Send(stray);
    }
    ExpectQuiet();
    Send(Resume(0));
    Expect(Concat({AddText(1, 0), Finished(2)}));
    Send(Resume(1)); // after the end
    ExpectQuiet();
}

TEST_F(ScriptHost, ReadFileValuesOnDemand) {
    // Strings: 0 file, 1 format, 2 "n=%u", 3 "%u", 4 "left %u", 5 "%u", 6 "left %u".
    Run("N word 0\nX word 0\n"
        "  fopenr \"in.txt\", \"%d\", N\n  disp \"n=%u\", N\n"
        "  filer X\n  disp \"%u\", X\n  filerc N\n  disp \"left %u\", N\n"
        "  filer X\n  filer X\n  disp \"%u\", X\n  filerc N\n  disp \"left %u\", N\n");
    // fopenr sends the indexes of its two strings, 0 and 1, and waits for FileOpened.
    Expect({0x7E, 0x05, 0, 1});
    ExpectQuiet();
    Send(FileOpened(3));
    // The first filer asks for all three values at once, so the later filer commands take theirs
    // from the board.
    Expect(Concat({AddText(2, 3), RequestFileData(3)}));
    ExpectQuiet();
    Send(FileData(12, 10, 3));
    // X gets 10 with two left, two more filers leave X at 12 with none left, and the run ends at
    // 11.
    Expect(Concat({AddText(3, 10), AddText(4, 2), AddText(5, 12), AddText(6, 0), Finished(11)}));
    ExpectQuiet();
}

TEST_F(ScriptHost, FileShorterThanReportedEndsWithError10) {
    Run("X word 0\n  fopenr \"in.txt\", \"%d\"\n  filer X\n  filer X\n  filer X\n");
    Expect({0x7E, 0x05, 0, 1});
    Send(FileOpened(5));
    Expect(RequestFileData(5));
    Send(FileData(13, 1, 2));
    // Only two of the five announced values came, so the third filer finds nothing: error 10 at
    // command 3.
    Expect(RunError(10, 3));
    ExpectQuiet();
}

TEST_F(ScriptHost, WaitFileAsksAhead) {
    Run("X word 0\n  fopenr \"in.txt\", \"%d\"\n  waitfile 3\n  disp \"ready\"\n"
        "  filer X\n  filer X\n  disp \"%u\", X\n  waitfile 10\n  filerc X\n  disp \"%u\", X\n");
    Expect({0x7E, 0x05, 0, 1});
    Send(FileOpened(4));
    Expect(RequestFileData(4)); // the rest of the file while it is at it
    ExpectQuiet();
    Send(FileData(12, 70, 4));
    // The values are on the board: filer asks nothing more, and waitfile past the end is no error.
    Expect(Concat({AddText(2, 0), AddText(3, 71), AddText(4, 2), Finished(9)}));
    ExpectQuiet();
}

TEST_F(ScriptHost, LargeFilesComeInBlocksOf1000) {
    Run("X word 0\n  fopenr \"big.bin\", \"%d\", X\n  filercs *$11, 2500\n  filerc X\n"
        "  disp \"left %u\", X\n");
    Expect({0x7E, 0x05, 0, 1});
    Send(FileOpened(2600));
    // 2600 values are announced and filercs takes 2500. They are fetched as 1000, 1000 and then
    // all 600 remaining, so filerc reports 100 left.
    const std::pair<std::uint16_t, std::size_t> blocks[] = {{0, 1000}, {1000, 1000}, {2000, 600}};
    for (const auto& [first, count] : blocks) {
        Expect(RequestFileData(static_cast<std::uint32_t>(count)));
        ExpectQuiet();
        Send(FileData(12, first, count));
    }
    Expect(Concat({AddText(2, 100), Finished(4)}));
    // The last of the 2500 values reached the register (its low byte: an 8-bit register).
    EXPECT_EQ(kit_->Device(1).Register(0x11), 2499 & 0xFF);
}

TEST_F(ScriptHost, CountsAboveOneWordSaturate) {
    Run("N word 0\n  fopenr \"big.bin\", \"%d\", N\n  disp \"%u\", N\n  filerc N\n"
        "  disp \"%u\", N\n");
    Expect({0x7E, 0x05, 0, 1});
    // 0x10002 does not fit a word, so both the count fopenr stores and the one filerc reads are
    // 0xFFFF.
    Send(FileOpened(0x10002));
    Expect(Concat({AddText(2, 0xFFFF), AddText(3, 0xFFFF), Finished(4)}));
}

TEST_F(ScriptHost, StoreFileRequests) {
    Run("  fopenw \"out.wav\", 44100, 2\n  fopenw \"big.wav\", 100000, 1\n  fopenw \"t.txt\"\n"
        "  filew \"%u\", 7\n  filew \"%x\"\n  fclose\n  disp \"closed\"\n");
    // The rate goes as three big-endian bytes after the string index: 44100 is 00 AC 44 and 100000
    // is 01 86 A0. The bare fopenw and the filew without a value send zeros, and fclose then waits
    // for the close acknowledgement.
    Expect(Concat({{0x7E, 0x06, 0, 0x00, 0xAC, 0x44, 2},
                   {0x7E, 0x06, 1, 0x01, 0x86, 0xA0, 1},
                   {0x7E, 0x06, 2, 0, 0, 0, 0},
                   {0x7E, 0x09, 3, 0x00, 0x07},
                   {0x7E, 0x09, 4, 0x00, 0x00},
                   {0x7E, 0x38}}));
    ExpectQuiet();
    Send(kAcknowledgeClose);
    Expect(Concat({AddText(5, 0), Finished(7)}));
}

TEST_F(ScriptHost, StaticBufferGoesToTheFileInAcknowledgedBlocks) {
    Run("I word 0\nN word 0\nJ word 0\nT buffer 3\n"
        "  bufcfg 100, 2\n  bufopenw 1\n"
        "fill bufwrite 1, I\n  add 1, I\n  jmpc I < 100, fill\n"
        "  buftofile 1, \"%u\"\n"
        "  bufopenr 1, N\n  bufread 1, T[J+], 3\n"
        "  disp \"n=%u\", N\n  disp \"%u\", T[2]\n  disp \"%u\", J\n");
    // The values 0 to 99 leave in blocks of 47, 47 and 6, each sent only after the one before it
    // is acknowledged.
    const std::pair<std::uint16_t, std::size_t> blocks[] = {{0, 47}, {47, 47}, {94, 6}};
    for (const auto& [first, count] : blocks) {
        Expect(StoreBlock(0, first, count));
        ExpectQuiet();
        Send(kAcknowledgeBlock);
    }
    // bufopenr reports 100, and bufread of 3 fills T with 0, 1, 2 and steps J to 3.
    Expect(Concat({AddText(1, 100), AddText(2, 2), AddText(3, 3), Finished(11)}));
}

TEST_F(ScriptHost, FileToBufferTakesWhatFits) {
    Run("N word 0\nX word 0\n"
        "  bufcfg 4\n  fopenr \"in.txt\", \"%d\"\n  filetobuf 0\n"
        "  bufopenr 0, N\n  bufread 0, X\n  disp \"%u\", N\n  disp \"%u\", X\n");
    Expect({0x7E, 0x05, 0, 1});
    Send(FileOpened(3));
    Expect(RequestFileData(3));
    Send(FileData(12, 40, 3));
    // The three values fit the four-slot buffer, so N is 3 and the first value read is 40.
    Expect(Concat({AddText(2, 3), AddText(3, 40), Finished(7)}));
}

TEST_F(ScriptHost, AbortWhileWaiting) {
    struct Case {
        const char* script;
        Bytes request;
        std::uint16_t commandIndex;
    };
    // Aborted names the command that was waiting: the dialog at 1, fopenr or fclose at 0, the
    // delay at 1.
    const Case cases[] = {
        {"  disp \"a\"\n  dialog \"b\"\n", Concat({AddText(0, 0), {0x7E, 0x0A, 1, 0, 0}}), 1},
        {"  fopenr \"in.txt\", \"%d\"\n", {0x7E, 0x05, 0, 1}, 0},
        {"  fclose\n", {0x7E, 0x38}, 0},
        {"  disp \"a\"\n  delay 60000\n", AddText(0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(c.script);
        Expect(c.request);
        EXPECT_TRUE(kit_->ScriptRunning());
        Send(kAbort);
        Expect(Aborted(c.commandIndex));
        Send(Resume(0)); // too late: nobody waits
        ExpectQuiet();
        EXPECT_FALSE(kit_->ScriptRunning());
    }
}

TEST_F(ScriptHost, AbortWhileRunning) {
    Send(kAbort); // nothing runs: ignored
    ExpectQuiet();
    Run("top add 1, X\n  jmp top\nX word 0\n");
    Send(kAbort);
    // An abort during the loop gives a five-byte frame, 7E 0C 01 00, followed by the command
    // index.
    const Bytes end = Take(5);
    ASSERT_EQ(end.size(), 5u);
    EXPECT_EQ(Bytes(end.begin(), end.begin() + 4), (Bytes{0x7E, 0x0C, 0x01, 0x00}));
    EXPECT_LE(end[4], 1); // either command of the loop
    ExpectQuiet();
}

TEST_F(ScriptHost, BoardKeepsPaceWithTheLine) {
    Boot("pace=line");
    // 30000 messages of 5 bytes take half a second on the line; each loop writes the register
    // once, so the trace counts how far the interpreter got.
    Run("I word 0\n  logon\ntop disp \"%u\", I\n  write I, *$11, 1\n  add 1, I\n"
        "  jmpc I < 30000, top\n");
    std::size_t taken = 0;
    for (int check = 0; check < 5; ++check) {
        taken += Take(1000).size();
        const std::size_t done = kit_->TraceSize();
        // Bytes taken plus bytes still queued are all the board's output that has crossed the line
        // so far.
        const std::size_t arrived = taken + kit_->RxQueueLength();
        // The board may be its send buffer and one message ahead of what crossed the line.
        EXPECT_LE(done, arrived / 5 + kBoardSendBuffer / 5 + 1) << "after " << taken << " bytes";
    }
    Send(kAbort);
    kit_->SetTimeouts(test::kQuietMs, test::kQuietMs);
    // Reads until one read stays empty for kQuietMs, so all output after the abort is consumed.
    while (!Take(4096).empty()) {
    }
    EXPECT_FALSE(kit_->ScriptRunning());
}

TEST_F(ScriptHost, KitGoesAwayWhileAScriptRuns) {
    struct Case {
        const char* script;
        std::size_t firstBytes; // the run is under way once these arrived
    };
    const Case cases[] = {
        {"  dialog \"wait\"\n", 5},
        {"  fopenr \"in.txt\", \"%d\"\n", 4},
        {"  disp \"a\"\n  delay 60000\n", 5},
        {"top disp \"a\"\n  jmp top\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Boot("pace=off");
        Run(c.script);
        // The first frame arriving whole shows the script is under way before the kit goes.
        EXPECT_EQ(Take(c.firstBytes).size(), c.firstBytes);
        EXPECT_TRUE(kit_->ScriptRunning());
        lk::test::HangWatchdog watchdog;
        // Armed only around the destruction, with 10 s and a message naming the case.
        watchdog.Arm(std::chrono::seconds(10), std::string("the kit going away in: ") + c.script);
        kit_.reset(); // joins the board thread
        watchdog.Disarm();
    }
}

TEST_F(ScriptHost, ResetStopsTheScriptSilently) {
    Run("top add 1, X\n  jmp top\nX word 0\n");
    EXPECT_TRUE(kit_->ScriptRunning());
    kit_->PressReset();
    // Polls 10 ms at a time, up to 5 s in all, until the script stops.
    for (int i = 0; i < 500 && kit_->ScriptRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(kit_->ScriptRunning());
    // The reset also drops the firmware, and no end frame follows.
    EXPECT_FALSE(kit_->FirmwareRunning());
    ExpectQuiet();
}

} // namespace
} // namespace lk::sim
