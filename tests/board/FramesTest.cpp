// Every request/reply command byte for byte against the scripted driver, with the ways an
// exchange can go wrong: stale bytes, wrong reply codes, replies that stop part-way.
#include "board/CLK3100Brd.h"
#include "support/ScriptedDriver.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace lk {
namespace {

using test::Bytes;
using test::Scripted;

class BoardFrames : public ::testing::Test {
protected:
    void SetUp() override {
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
        board.SetSleepFunction([this](unsigned ms) { slept.push_back(ms); });
    }
    // Every test must end with each write having matched its expected frame.
    void TearDown() override { EXPECT_TRUE(Scripted().mismatches.empty()); }

    CLK3100Brd board;
    std::vector<unsigned> slept;
};

struct FrameCase {
    const char* name;
    std::function<bool(CLK3100Brd&, std::uint32_t&)> command;
    Bytes request;
    Bytes reply;
    bool succeeds;
    std::uint32_t value; // what a read yields
};

class Frame : public BoardFrames, public ::testing::WithParamInterface<FrameCase> {};

// Each case scripts one exchange, then checks the result, the value read and the exact bytes
// written.
TEST_P(Frame, RequestAndReply) {
    const FrameCase& c = GetParam();
    Scripted().Expect(c.request, c.reply);
    std::uint32_t value = 0;
    EXPECT_EQ(c.command(board, value), c.succeeds);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Scripted().written, c.request);
}

// These adapters give every command one signature; those that read nothing leave the value
// untouched.
bool Write8(CLK3100Brd& b, std::uint32_t&) {
    return b.WriteRegister8(0x11, 0x5A, 1);
}
bool Write16(CLK3100Brd& b, std::uint32_t&) {
    return b.WriteRegister16(0x25, 0x1234, 2);
}
bool Read8(CLK3100Brd& b, std::uint32_t& v) {
    std::uint8_t data = 0;
    const bool ok = b.ReadRegister8(0xD2, data, 1);
    v = data;
    return ok;
}
bool Read16(CLK3100Brd& b, std::uint32_t& v) {
    // Starting at 0xFFFF shows whether a failed read touched the value: a wrong code leaves it
    // alone, while a half reply gives 0xAB00.
    std::uint16_t data = 0xFFFF;
    const bool ok = b.ReadRegister16(0xE7, data, 2);
    v = data;
    return ok;
}
bool Clock(CLK3100Brd& b, std::uint32_t&) {
    return b.SetQWireClock(50);
}
bool Direction(CLK3100Brd& b, std::uint32_t&) {
    return b.SetPortDirection(2, 0x1C7E);
}
bool Output(CLK3100Brd& b, std::uint32_t&) {
    return b.SetPortOutput(1, 0x0100);
}
bool Capability(CLK3100Brd& b, std::uint32_t&) {
    return b.QueryCapability();
}
bool Multiplex(CLK3100Brd& b, std::uint32_t&) {
    return b.SetHeaderMultiplex(1);
}

// Each request starts with 0x7E and a command code, and multi-byte values are sent high byte first
// (0x1C7E goes out as 0x1C 0x7E). A write is acknowledged by 0x7E alone, 8- and 16-bit reads
// answer with codes 0x13 and 0x14 followed by their data, and the capability query needs 0x20.
INSTANTIATE_TEST_SUITE_P(
    Commands, Frame,
    ::testing::Values(
        FrameCase{"WriteRegister8", Write8, {0x7E, 0x02, 0x11, 0x5A, 0x01}, {0x7E}, true, 0},
        FrameCase{
            "WriteRegister16", Write16, {0x7E, 0x03, 0x25, 0x12, 0x34, 0x02}, {0x7E}, true, 0},
        FrameCase{"WriteNotAcknowledged", Write8, {0x7E, 0x02, 0x11, 0x5A, 0x01}, {0x7F}, false, 0},
        FrameCase{"WriteTimedOut", Write8, {0x7E, 0x02, 0x11, 0x5A, 0x01}, {}, false, 0},
        FrameCase{"ReadRegister8", Read8, {0x7E, 0x04, 0xD2, 0x01}, {0x7E, 0x13, 0x04}, true, 4},
        FrameCase{"Read8WrongCode", Read8, {0x7E, 0x04, 0xD2, 0x01}, {0x7E, 0x14, 0x04}, false, 0},
        FrameCase{"Read8NoData", Read8, {0x7E, 0x04, 0xD2, 0x01}, {0x7E, 0x13}, false, 0},
        FrameCase{"Read8BadStart", Read8, {0x7E, 0x04, 0xD2, 0x01}, {0x13, 0x04}, false, 0},
        FrameCase{"ReadRegister16",
                  Read16,
                  {0x7E, 0x05, 0xE7, 0x02},
                  {0x7E, 0x14, 0xAB, 0xCD},
                  true,
                  0xABCD},
        // The value is cleared, then filled byte by byte as the reply arrives.
        FrameCase{
            "Read16HalfReply", Read16, {0x7E, 0x05, 0xE7, 0x02}, {0x7E, 0x14, 0xAB}, false, 0xAB00},
        FrameCase{
            "Read16WrongCode", Read16, {0x7E, 0x05, 0xE7, 0x02}, {0x7E, 0x13, 0xAB}, false, 0xFFFF},
        FrameCase{"SetQWireClock5MHz", Clock, {0x7E, 0x18, 0x32}, {0x7E}, true, 0},
        FrameCase{"SetPortDirection", Direction, {0x7E, 0x1B, 0x02, 0x1C, 0x7E}, {0x7E}, true, 0},
        FrameCase{"SetPortOutput", Output, {0x7E, 0x1C, 0x01, 0x01, 0x00}, {0x7E}, true, 0},
        FrameCase{"CapabilityCard", Capability, {0x7E, 0x28}, {0x7E, 0x20}, true, 0},
        FrameCase{"CapabilityNoCard", Capability, {0x7E, 0x28}, {0x7E, 0x00}, false, 0},
        FrameCase{"CapabilitySilent", Capability, {0x7E, 0x28}, {0x7E}, false, 0},
        FrameCase{"SetHeaderMultiplex", Multiplex, {0x7E, 0x36, 0x01}, {0x7E}, true, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(BoardFrames, StaleBytesAreDrainedBeforeTheRequest) {
    // The preload looks like a valid 8-bit reply carrying 0x99; it must be drained so the read
    // yields 0x10 instead.
    Scripted().Preload({0x0A, 0x7E, 0x13, 0x99});
    Scripted().Expect({0x7E, 0x04, 0xD2, 0x01}, {0x7E, 0x13, 0x10});
    std::uint8_t data = 0;
    ASSERT_TRUE(board.ReadRegister8(0xD2, data, 1));
    EXPECT_EQ(data, 0x10);
}

TEST_F(BoardFrames, TheTailOfAFailedReplyIsDroppedByTheNextDrain) {
    // A 16-bit read answered as an 8-bit one: the data byte stays queued.
    Scripted().Expect({0x7E, 0x05, 0x17, 0x01}, {0x7E, 0x13, 0x55});
    std::uint16_t word = 0;
    EXPECT_FALSE(board.ReadRegister16(0x17, word, 1));
    EXPECT_EQ(Scripted().rx.size(), 1u);
    Scripted().Expect({0x7E, 0x02, 0x10, 0x00, 0x01}, {0x7E});
    EXPECT_TRUE(board.WriteRegister8(0x10, 0, 1));
    EXPECT_TRUE(Scripted().rx.empty());
}

// A reply, or its tail, that arrives just after its time-out: the next request must get its
// own reply, although the late bytes come before it.
struct LateReplyCase {
    const char* name;
    Bytes onTime;  // what arrives 2 ms after the first request
    Bytes tooLate; // what arrives 3 ms past its time-out
};

class LateReply : public BoardFrames, public ::testing::WithParamInterface<LateReplyCase> {};

TEST_P(LateReply, IsNotTakenForTheNextRequestsReply) {
    // Sleeps advance the scripted clock, so waits use up simulated time in which late bytes
    // arrive.
    board.SetSleepFunction([](unsigned ms) { Scripted().Advance(ms); });
    Scripted().Expect({0x7E, 0x04, 0xD2, 0x01}, GetParam().onTime, 2);
    Scripted().ArriveLater(kLinkTimeoutMs + 3, GetParam().tooLate);
    std::uint8_t value = 0;
    EXPECT_FALSE(board.ReadRegister8(0xD2, value, 1));

    // The second request must take 0x10 from its own reply and not the late 0x04, and nothing may
    // be left queued.
    Scripted().Expect({0x7E, 0x04, 0xD2, 0x02}, {0x7E, 0x13, 0x10}, 5);
    ASSERT_TRUE(board.ReadRegister8(0xD2, value, 2));
    EXPECT_EQ(value, 0x10);
    EXPECT_TRUE(Scripted().rx.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LateReply,
                         ::testing::Values(LateReplyCase{"WholeReply", {}, {0x7E, 0x13, 0x04}},
                                           LateReplyCase{"Tail", {0x7E, 0x13}, {0x04}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A complete but negative answer does not delay the next request. After a timed-out reply, only
// the next request waits kLateReplyWaitMs, and the one after it does not wait.
TEST_F(BoardFrames, OnlyAFailedReplyMakesTheNextRequestWait) {
    Scripted().Expect({0x7E, 0x28}, {0x7E, 0x00}); // no card: a whole answer
    EXPECT_FALSE(board.QueryCapability());
    Scripted().Expect({0x7E, 0x02, 0x11, 0x01, 0x01}, {0x7E});
    EXPECT_TRUE(board.WriteRegister8(0x11, 1, 1));
    EXPECT_TRUE(slept.empty());

    Scripted().Expect({0x7E, 0x02, 0x11, 0x01, 0x01}, {});
    EXPECT_FALSE(board.WriteRegister8(0x11, 1, 1));
    Scripted().Expect({0x7E, 0x02, 0x11, 0x01, 0x01}, {0x7E});
    EXPECT_TRUE(board.WriteRegister8(0x11, 1, 1));
    Scripted().Expect({0x7E, 0x02, 0x11, 0x01, 0x01}, {0x7E});
    EXPECT_TRUE(board.WriteRegister8(0x11, 1, 1));
    EXPECT_EQ(slept, std::vector<unsigned>{kLateReplyWaitMs});
}

TEST_F(BoardFrames, FailedWriteSendsNothingFurther) {
    Scripted().failWriteNumber = 0;
    EXPECT_FALSE(board.WriteRegister8(0x11, 1, 1));
    // No read is attempted once the request could not be written.
    EXPECT_EQ(Scripted().timedOutReads, 0);
}

TEST_F(BoardFrames, BoardInfoFieldsMostSignificantByteFirst) {
    Scripted().Expect({0x7E, 0x0F}, {0x7E, 0x0F, 0x00, 0x02, 0x07, 0x01, 0x00, 0x00, 0x00, 0x10,
                                     0x00, 0x00, 0x00, 0x20, 0x00, 0x03});
    BoardInfo info;
    ASSERT_TRUE(board.GetBoardInfo(info));
    EXPECT_EQ(info.firmwareMajor, 2);
    EXPECT_EQ(info.firmwareMinor, 7);
    EXPECT_EQ(info.commandBufferSize, 256);
    EXPECT_EQ(info.dataBufferSize, 4096u);
    EXPECT_EQ(info.fileBufferSize, 8192u);
    EXPECT_EQ(info.lastByte, 3);
}

TEST_F(BoardFrames, BoardInfoStoppingPartWayKeepsTheFieldsReceived) {
    // The reply stops two bytes into the data buffer size, which stays 0, while the fields before
    // it keep their values.
    Scripted().Expect({0x7E, 0x0F}, {0x7E, 0x0F, 0x00, 0x02, 0x06, 0x10, 0x00, 0x00, 0x00});
    BoardInfo info;
    EXPECT_FALSE(board.GetBoardInfo(info));
    EXPECT_EQ(info.firmwareMajor, 2);
    EXPECT_EQ(info.firmwareMinor, 6);
    EXPECT_EQ(info.commandBufferSize, 0x1000);
    EXPECT_EQ(info.dataBufferSize, 0u);
}

struct ResetCase {
    std::uint8_t header;
    Bytes direction, lineHigh, lineLow;
};

TEST_F(BoardFrames, HardwareResetPulsesTheHeadersResetLine) {
    // Header 1 uses port 2 with direction mask 0x1C7E and reset bit 0x0001; header 2 uses port 1
    // with mask 0xFEF0 and bit 0x0100. Each reset sends direction, high, low, high and sleeps once
    // for 200 ms.
    const ResetCase cases[] = {
        {1, {0x7E, 0x1B, 2, 0x1C, 0x7E}, {0x7E, 0x1C, 2, 0x00, 0x01}, {0x7E, 0x1C, 2, 0, 0}},
        {2, {0x7E, 0x1B, 1, 0xFE, 0xF0}, {0x7E, 0x1C, 1, 0x01, 0x00}, {0x7E, 0x1C, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The driver is not reset between cases, so earlier bytes and sleeps are cleared by hand.
        Scripted().written.clear();
        slept.clear();
        for (const auto& frame : {c.direction, c.lineHigh, c.lineLow, c.lineHigh}) {
            Scripted().Expect(frame, {0x7E});
        }
        EXPECT_TRUE(board.HardwareReset(c.header));
        Bytes expected;
        for (const auto& frame : {c.direction, c.lineHigh, c.lineLow, c.lineHigh}) {
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(Scripted().written, expected);
        EXPECT_EQ(slept, std::vector<unsigned>{200});
    }
}

TEST_F(BoardFrames, HardwareResetStopsAtTheFirstFailure) {
    Scripted().Expect({0x7E, 0x1B, 2, 0x1C, 0x7E}, {0x7E});
    Scripted().Expect({0x7E, 0x1C, 2, 0x00, 0x01}, {});
    // The second frame gets no answer, so the reset stops after two writes and before any sleep.
    EXPECT_FALSE(board.HardwareReset(1));
    EXPECT_EQ(Scripted().writes.size(), 2u);
    EXPECT_TRUE(slept.empty());
}

// Random replies: a command succeeds exactly when the reply starts as it must, and what it
// reads is taken from the right bytes.
TEST_F(BoardFrames, GarbageRepliesAreJudgedByteForByte) {
    struct Oracle {
        std::function<bool(CLK3100Brd&, std::uint32_t&)> command;
        Bytes prefix;          // the reply must start so
        std::size_t dataBytes; // then this many bytes make the value
    };
    const Oracle oracles[] = {{Write8, {0x7E}, 0},
                              {Read8, {0x7E, 0x13}, 1},
                              {Read16, {0x7E, 0x14}, 2},
                              {Capability, {0x7E, 0x20}, 0},
                              {Multiplex, {0x7E}, 0}};
    // The fixed seed makes every round the same from run to run, so a failing round number can be
    // reproduced.
    std::mt19937 random(1234);
    Scripted().acceptAnyWrite = true;
    for (int round = 0; round < 3000; ++round) {
        // Replies are zero to five bytes long.
        Bytes reply(random() % 6);
        for (auto& byte : reply) {
            // Frame starts and reply codes are likely, so replies get far before they fail.
            const std::uint8_t likely[] = {0x7E, 0x13, 0x14, 0x20};
            byte = random() % 2 == 0 ? likely[random() % 4] : static_cast<std::uint8_t>(random());
        }
        const Oracle& oracle = oracles[random() % std::size(oracles)];
        Scripted().replyToAnyWrite = reply;
        std::uint32_t value = 0;
        const bool ok = oracle.command(board, value);
        const std::size_t need = oracle.prefix.size() + oracle.dataBytes;
        // A reply is well formed when it is long enough for the prefix and data and starts with
        // the prefix; bytes past that do not matter.
        const bool wellFormed =
            reply.size() >= need &&
            std::equal(oracle.prefix.begin(), oracle.prefix.end(), reply.begin());
        ASSERT_EQ(ok, wellFormed) << "round " << round;
        if (ok && oracle.dataBytes > 0) {
            std::uint32_t expected = 0;
            for (std::size_t k = 0; k < oracle.dataBytes; ++k) {
                // The data bytes form the value high byte first, so 0xAB 0xCD gives 0xABCD.
                expected = (expected << 8) | reply[oracle.prefix.size() + k];
            }
            EXPECT_EQ(value, expected);
        }
    }
}

} // namespace
} // namespace lk
