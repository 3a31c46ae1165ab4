// The download limits of the board's command table and data memory, runs that replace runs,
// and the trace of Q-Wire accesses with the QueryTrace and ReadTrace replies.
#include "ScriptSupport.h"

namespace lk::sim {
namespace {

using test::Aborted;
using test::AddText;
using test::Bytes;
using test::Concat;
using test::Finished;
using test::RunError;
using test::WordFrame;

const Bytes kQueryTrace{0x7E, 0x19};
const Bytes kTraceHeld{0x7E, 0x16};
const Bytes kNoTrace{0x7E, 0x15};

Bytes ReadTrace(std::uint32_t start, std::uint16_t count) {
    return WordFrame(
        26, {static_cast<std::uint16_t>(start >> 16), static_cast<std::uint16_t>(start), count});
}

struct Entry {
    bool isRead;
    std::uint8_t address;
    std::uint16_t data;
    std::uint8_t bytes;
};

// One 7E 17 entry of device 1, access 1 of 1, without its 4 timestamp bytes.
Bytes EntryHead(const Entry& e) {
    return {0x7E,
            0x17,
            1,
            static_cast<std::uint8_t>(e.isRead ? 1 : 0),
            e.address,
            static_cast<std::uint8_t>(e.data >> 8),
            static_cast<std::uint8_t>(e.data),
            e.bytes,
            1,
            1};
}

constexpr std::size_t kEntryFrameBytes = 14;

class ScriptTrace : public test::ScriptTest {
protected:
    // Reads `entries` entry frames and checks them without their timestamps, which it returns.
    std::vector<std::uint32_t> ExpectEntries(const std::vector<Entry>& entries) {
        std::vector<std::uint32_t> stamps;
        for (const Entry& e : entries) {
            const Bytes frame = Take(kEntryFrameBytes);
            EXPECT_EQ(frame.size(), kEntryFrameBytes);
            if (frame.size() != kEntryFrameBytes) {
                break;
            }
            EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 10), EntryHead(e));
            stamps.push_back(std::uint32_t{frame[10]} << 24 | frame[11] << 16 | frame[12] << 8 |
                             frame[13]);
        }
        return stamps;
    }
};

TEST_F(ScriptTrace, QueryTraceSaysWhetherARunWasTraced) {
    Send(kQueryTrace);
    Expect(kNoTrace);
    ExpectRun("  write 1, *$11, 1\n", Finished(1)); // not logged
    Send(kQueryTrace);
    Expect(kNoTrace);
    ExpectRun("  logon\n  write 1, *$11, 1\n", Finished(2));
    Send(kQueryTrace);
    Expect(kTraceHeld);
    ExpectRun("  disp \"a\"\n", Concat({AddText(0, 0), Finished(1)})); // a new run forgets it
    Send(kQueryTrace);
    Expect(kNoTrace);
    ExpectQuiet();
}

TEST_F(ScriptTrace, EntriesNewestFirstWithTheirFraming) {
    ExpectRun("X word 0\n"
              "  write $1AB, *$11, 1\n" // before logon: not recorded
              "  logon\n"
              "  write $5A, *$11, 1\n"
              "  write $1234, *$17, 2\n"
              "  read *$11, X, 1\n"
              "  copy *$17, X\n" // a plain register operand moves the register's width
              "  logoff\n"
              "  write 7, *$12, 1\n",
              Finished(8));
    const std::vector<Entry> newestFirst = {{true, 0x17, 0x1234, 2},
                                            {true, 0x11, 0x5A, 1},
                                            {false, 0x17, 0x1234, 2},
                                            {false, 0x11, 0x5A, 1}};
    Send(ReadTrace(0, 2048));
    const std::vector<std::uint32_t> stamps = ExpectEntries(newestFirst);
    Expect(kNoTrace);
    ExpectQuiet();
    ASSERT_EQ(stamps.size(), 4u);
    EXPECT_TRUE(std::is_sorted(stamps.rbegin(), stamps.rend()));

    struct Read {
        std::uint32_t start;
        std::uint16_t count;
        std::size_t first;
        std::size_t entries;
        bool ends; // with 7E 15
    };
    const Read reads[] = {
        {0, 4, 0, 4, false}, {0, 1, 0, 1, false}, {1, 2, 1, 2, false},
        {2, 5, 2, 2, true},  {4, 1, 0, 0, true},  {0x1FFFF, 2048, 0, 0, true},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << "start " << r.start << " count " << r.count);
        Send(ReadTrace(r.start, r.count));
        ExpectEntries({newestFirst.begin() + static_cast<std::ptrdiff_t>(r.first),
                       newestFirst.begin() + static_cast<std::ptrdiff_t>(r.first + r.entries)});
        if (r.ends) {
            Expect(kNoTrace);
        }
        ExpectQuiet();
    }
}

TEST_F(ScriptTrace, TimestampsCountMicroseconds) {
    ExpectRun("  logon\n  write 1, *$11, 1\n  delay 30\n  write 2, *$11, 1\n", Finished(4));
    Send(ReadTrace(0, 2));
    const std::vector<std::uint32_t> stamps =
        ExpectEntries({{false, 0x11, 2, 1}, {false, 0x11, 1, 1}});
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_GE(stamps[0] - stamps[1], 30'000u);
    EXPECT_LT(stamps[0] - stamps[1], 30'000'000u); // not nanoseconds
}

TEST_F(ScriptTrace, RingKeepsTheNewest0x20000Entries) {
    // 2 x 65536 + 5 writes of the running count's low word; the oldest five fall out.
    ExpectRun("H word 0\nL word 0\n"
              "  logon\n"
              "top write L, *$17, 2\n  add 1, L\n  jmpc L != 0, same\n  add 1, H\n"
              "same jmpc H < 2, top\n  jmpc L < 5, top\n",
              Finished(7));
    EXPECT_EQ(kit_->TraceSize(), 0x20000u);
    Send(ReadTrace(0, 2));
    ExpectEntries({{false, 0x17, 4, 2}, {false, 0x17, 3, 2}});
    ExpectQuiet();
    Send(ReadTrace(0x1FFFE, 4));
    ExpectEntries({{false, 0x17, 6, 2}, {false, 0x17, 5, 2}});
    Expect(kNoTrace);
    ExpectQuiet();
}

// Raw command records: copy 1 into data word 0, and the closing stop.
const std::array<std::uint16_t, 7> kCopy{0x0A, 0x0001, 1, 0x0002, 0, 0x0009, 0};
const std::array<std::uint16_t, 7> kStop{0x35, 0, 0, 0, 0, 0, 0};

Bytes CommandFrame(std::uint8_t code, const std::array<std::uint16_t, 7>& w) {
    return WordFrame(code, {w[0], w[1], w[2], w[3], w[4], w[5], w[6]});
}

TEST_F(ScriptTrace, CommandTableHolds4096CommandsAndTheClosingStop) {
    struct Case {
        std::size_t commands;
        Bytes expected;
    };
    const Case cases[] = {
        {4096, Finished(4096)},
        {4097, RunError(1, 4097)}, // refused: the host hears the first record that did not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        Send(CommandFrame(8, kCopy));
        for (std::size_t i = 1; i < c.commands; ++i) {
            Send(CommandFrame(9, kCopy));
        }
        Send(CommandFrame(9, kStop));
        Send(WordFrame(test::kStartScriptCode, {}));
        Expect(c.expected);
        ExpectQuiet();
    }
}

TEST_F(ScriptTrace, InitialValuesFillDataMemory) {
    struct Case {
        std::uint16_t location;
        Bytes expected;
    };
    // disp "%u", data[4095]
    const std::array<std::uint16_t, 7> show{0x07, 0x0006, 0, 0x0002, 4095, 0x0009, 0};
    const Case cases[] = {
        {4095, Concat({AddText(0, 0xBEEF), Finished(1)})},
        {4096, RunError(3, 0)}, // outside data memory: the script does not start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        Send(CommandFrame(8, show));
        Send(WordFrame(18, {c.location, 0xBEEF}));
        Send(CommandFrame(9, kStop));
        Send(WordFrame(test::kStartScriptCode, {}));
        Expect(c.expected);
        ExpectQuiet();
    }
    // A new download starts from zeroed data memory.
    Send(CommandFrame(8, show));
    Send(CommandFrame(9, kStop));
    Send(WordFrame(test::kStartScriptCode, {}));
    Expect(Concat({AddText(0, 0), Finished(1)}));
}

TEST_F(ScriptTrace, ANewDownloadOrStartEndsTheRunningScript) {
    Run("  dialog \"wait\"\n");
    Expect({0x7E, 0x0A, 0, 0, 0});
    // The first frame of a new download ends the waiting run, which says so.
    const std::vector<Bytes> frames =
        test::DownloadFrames(test::CompileScriptText("  disp \"new\"\n"));
    Send(frames.front());
    Expect(Aborted(0));
    for (std::size_t i = 1; i < frames.size(); ++i) {
        Send(frames[i]);
    }
    Send(WordFrame(test::kStartScriptCode, {}));
    Expect(Concat({AddText(0, 0), Finished(1)}));
    ExpectQuiet();

    Run("top disp \"again\"\n  jmp top\n");
    Expect(AddText(0, 0));
    Send(WordFrame(test::kStartScriptCode, {})); // a second start restarts the same script
    const Bytes abortedHead{0x7E, 0x0C, 0x01, 0x00};
    // Skip the loop's output up to the report of the aborted run.
    for (int i = 0; i < 1'000'000; ++i) {
        const Bytes message = Take(5);
        ASSERT_EQ(message.size(), 5u);
        if (Bytes(message.begin(), message.begin() + 4) == abortedHead) {
            break;
        }
        ASSERT_EQ(message, AddText(0, 0));
    }
    Expect(AddText(0, 0)); // running again
    EXPECT_TRUE(kit_->ScriptRunning());
    Send(test::WordFrame(test::kAbortScriptCode, {}));
}

} // namespace
} // namespace lk::sim
