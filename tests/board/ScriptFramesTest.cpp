// The frames around a script run and the trace commands, byte for byte.
#include "board/CLK3100Brd.h"
#include "support/ScriptedDriver.h"

#include <gtest/gtest.h>
#include <numeric>

namespace lk {
namespace {

using test::Bytes;
using test::Scripted;

// The scripted driver stands in for the device: each Expect gives the exact bytes the board must
// write and, optionally, the reply; any write that differs is collected in mismatches and fails
// the test at TearDown.
class ScriptFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // The Scripted() state outlives each test, so it is reset before the link is opened.
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
    }
    void TearDown() override { EXPECT_TRUE(Scripted().mismatches.empty()); }

    CLK3100Brd board;
};

// Every frame is 0x7E, then a command byte, then its arguments with the most significant byte
// first: DownloadInitialValue(0x0102, 0xFFFF) sends 01 02 FF FF, and ReportFileOpened(0x00012345)
// sends 00 01 23 45. ResumeScript pads its word with four zero bytes.
TEST_F(ScriptFrames, WordFramesMostSignificantByteFirst) {
    struct Case {
        const char* name;
        std::function<bool(CLK3100Brd&)> send;
        Bytes frame;
    };
    // Seven words give 14 bytes, so each command frame is 16 bytes; the first command and later
    // commands differ only in the second byte, 0x08 or 0x09.
    const CommandWords copy = {0x000A, 0x0001, 0x0005, 0x0002, 0x0000, 0x0009, 0x0000};
    const Case cases[] = {
        {"first command",
         [&](CLK3100Brd& b) { return b.DownloadFirstCommand(copy); },
         {0x7E, 0x08, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00,
          0x00}},
        {"command",
         [&](CLK3100Brd& b) { return b.DownloadCommand(copy); },
         {0x7E, 0x09, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00,
          0x00}},
        {"initial value",
         [](CLK3100Brd& b) { return b.DownloadInitialValue(0x0102, 0xFFFF); },
         {0x7E, 0x12, 0x01, 0x02, 0xFF, 0xFF}},
        {"start", [](CLK3100Brd& b) { return b.StartScript(); }, {0x7E, 0x0A}},
        {"abort", [](CLK3100Brd& b) { return b.AbortScript(); }, {0x7E, 0x0B}},
        {"resume",
         [](CLK3100Brd& b) { return b.ResumeScript(0x805B); },
         {0x7E, 0x13, 0x80, 0x5B, 0, 0, 0, 0}},
        {"file opened",
         [](CLK3100Brd& b) { return b.ReportFileOpened(0x00012345); },
         {0x7E, 0x14, 0x00, 0x01, 0x23, 0x45}},
        {"block acknowledged", [](CLK3100Brd& b) { return b.AcknowledgeBlock(); }, {0x7E, 0x21}},
        {"close acknowledged", [](CLK3100Brd& b) { return b.AcknowledgeClose(); }, {0x7E, 0x39}},
        {"no file data",
         [](CLK3100Brd& b) { return b.SendFileData({}, true); },
         {0x7E, 0x0D, 0, 0}},
    };
    for (const auto& c : cases) {
        // Cleared so each case compares only its own frame.
        Scripted().written.clear();
        Scripted().Expect(c.frame);
        EXPECT_TRUE(c.send(board)) << c.name;
        EXPECT_EQ(Scripted().written, c.frame) << c.name;
    }
}

// 1000 words fill the frame: 7E 0C, a byte count of 0x07D0 (2000), then the data, for 4 + 2000 =
// 2004 bytes. The last value, 0x161B, sits at bytes 2002 and 2003. A 1001st value makes
// SendFileData refuse, with no further write. With the flag false the frame starts 7E 0C; the
// empty call with true in the previous test starts 7E 0D.
TEST_F(ScriptFrames, FullFileDataBlockIsOneWriteOf2004Bytes) {
    std::vector<std::uint16_t> values(1000);
    std::iota(values.begin(), values.end(), 0x1234);
    // The frame is too long to script, so any write is taken and recorded.
    Scripted().acceptAnyWrite = true;
    ASSERT_TRUE(board.SendFileData(values, false));
    ASSERT_EQ(Scripted().writes.size(), 1u);
    const Bytes& frame = Scripted().writes[0];
    ASSERT_EQ(frame.size(), 2004u);
    EXPECT_EQ((Bytes(frame.begin(), frame.begin() + 6)),
              (Bytes{0x7E, 0x0C, 0x07, 0xD0, 0x12, 0x34}));
    EXPECT_EQ(frame[2002], 0x16); // 0x1234 + 999 = 0x161B
    EXPECT_EQ(frame[2003], 0x1B);
    values.push_back(0);
    EXPECT_FALSE(board.SendFileData(values, false)); // more than one frame holds
    EXPECT_EQ(Scripted().writes.size(), 1u);
}

// QueryTrace sends 7E 19. A reply of 7E 16 means answered and held, 7E 15 means answered but not
// held, and any other or cut-short reply means no answer; held stays false.
TEST_F(ScriptFrames, QueryTraceAnswers) {
    struct Case {
        Bytes reply;
        bool answered;
        bool held;
    };
    const Case cases[] = {{{0x7E, 0x16}, true, true},
                          {{0x7E, 0x15}, true, false},
                          {{0x7E, 0x17}, false, false},
                          {{0x7E}, false, false}};
    for (const auto& c : cases) {
        Scripted().Expect({0x7E, 0x19}, c.reply);
        bool held = false;
        EXPECT_EQ(board.QueryTrace(held), c.answered);
        EXPECT_EQ(held, c.held);
    }
}

// One 14-byte trace record, read back by ReadTrace: for n = 3, address 3 comes from byte 4, isRead
// 1 from byte 3 (n % 2), data 0xAB03 from bytes 5 and 6, and timestamp 0x00010203 from the last
// four bytes.
Bytes Entry(std::uint8_t n) {
    return {0x7E, 0x17, 1, static_cast<std::uint8_t>(n % 2), n, 0xAB, n, 1, 1, 1, 0x00,
            0x01, 0x02, n};
}

// The request carries the start 0x1F800 as 00 01 F8 00 and the count 2048 as 08 00. The board
// sends five records, then 7E 15, which ends the read well short of the count.
TEST_F(ScriptFrames, ReadTraceStopsAtTheBoardsEnd) {
    Bytes reply;
    for (std::uint8_t n = 0; n < 5; ++n) {
        const Bytes entry = Entry(n);
        reply.insert(reply.end(), entry.begin(), entry.end());
    }
    reply.insert(reply.end(), {0x7E, 0x15});
    Scripted().Expect({0x7E, 0x1A, 0x00, 0x01, 0xF8, 0x00, 0x08, 0x00}, reply);
    std::vector<TraceEntry> entries;
    ASSERT_TRUE(board.ReadTrace(0x1F800, 2048, entries));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].address, 3);
    EXPECT_EQ(entries[3].isRead, 1);
    EXPECT_EQ(entries[3].data, 0xAB03);
    EXPECT_EQ(entries[3].timestampUs, 0x00010203u);
}

// With a count of 2, the read stops after the second record without waiting for an end mark, so no
// read times out.
TEST_F(ScriptFrames, ReadTraceEndsAtTheCountWithoutAnEndMark) {
    Bytes reply = Entry(0);
    const Bytes second = Entry(1);
    reply.insert(reply.end(), second.begin(), second.end());
    Scripted().Expect({0x7E, 0x1A, 0, 0, 0, 0, 0x00, 0x02}, reply);
    std::vector<TraceEntry> entries;
    ASSERT_TRUE(board.ReadTrace(0, 2, entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(Scripted().timedOutReads, 0);
}

// A mark that is neither a record nor the end, a record cut to five bytes, a missing 7E, or no
// reply at all each fail the read and leave entries empty.
TEST_F(ScriptFrames, MalformedTraceRepliesFail) {
    const Bytes cases[] = {{0x7E, 0x18}, {0x7E, 0x17, 1, 2, 3}, {0x15}, {}};
    for (const auto& reply : cases) {
        Scripted().Expect({0x7E, 0x1A, 0, 0, 0, 0, 0x08, 0x00}, reply);
        std::vector<TraceEntry> entries;
        EXPECT_FALSE(board.ReadTrace(0, 2048, entries));
        EXPECT_TRUE(entries.empty());
    }
}

} // namespace
} // namespace lk
