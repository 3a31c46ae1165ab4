// The simulated firmware's command frames, byte for byte, through the kit's public API.
#include "KitSupport.h"
#include "sim/CommandParser.h"
#include "sim/TargetDevice.h"

#include <gtest/gtest.h>

namespace lk::sim {
namespace {

using test::Bytes;

// Each test builds and boots its own kit with pacing off. The quiet timeouts make a wait for bytes
// that never arrive end quickly.
class SimFirmware : public testing::Test {
protected:
    void Boot(const char* options) {
        kit_ = test::MakeKit(std::string("pace=off,") + options);
        test::BootFirmware(*kit_);
        kit_->SetTimeouts(test::kQuietMs, test::kQuietMs);
    }
    Bytes Exchange(const Bytes& request, std::size_t replyCount) {
        return test::Exchange(*kit_, request, replyCount);
    }

    std::unique_ptr<Kit> kit_;
};

struct FrameCase {
    const char* what;
    Bytes request;
    Bytes reply;
};

// A frame is 0x7E, a command code, its parameters and, for register access, the header last. 8-bit
// reads reply 0x7E 0x13 and a byte; 16-bit reads reply 0x7E 0x14 and high then low byte. Writes
// are acknowledged with 0x7E alone.
TEST_F(SimFirmware, FramesAndReplies) {
    Boot("header1=plus4,header2=standard");
    // In order: each case may rely on the ones before it.
    const FrameCase cases[] = {
        {"read $D2 on header 1", {0x7E, 0x04, 0xD2, 0x01}, {0x7E, 0x13, 0x04}},
        {"read $D2 on header 2", {0x7E, 0x04, 0xD2, 0x02}, {0x7E, 0x13, 0x00}},
        {"write $11 on header 1", {0x7E, 0x02, 0x11, 0x5A, 0x01}, {0x7E}},
        {"read back $E1 on header 1", {0x7E, 0x04, 0xE1, 0x01}, {0x7E, 0x13, 0x5A}},
        {"header 2 untouched", {0x7E, 0x04, 0xE1, 0x02}, {0x7E, 0x13, 0x00}},
        {"write 16-bit $17 on header 1", {0x7E, 0x03, 0x17, 0x12, 0x34, 0x01}, {0x7E}},
        {"read 16-bit $17", {0x7E, 0x05, 0x17, 0x01}, {0x7E, 0x14, 0x12, 0x34}},
        {"read 16-bit $E7 (Plus)", {0x7E, 0x05, 0xE7, 0x01}, {0x7E, 0x14, 0x12, 0x34}},
        {"16-bit read of $13", {0x7E, 0x05, 0x13, 0x02}, {0x7E, 0x14, 0x00, 0x88}},
        {"a data byte of 0x7E is data", {0x7E, 0x02, 0x30, 0x7E, 0x01}, {0x7E}},
        {"read it", {0x7E, 0x04, 0x30, 0x01}, {0x7E, 0x13, 0x7E}},
        {"no such header reads ones", {0x7E, 0x04, 0x11, 0x03}, {0x7E, 0x13, 0xFF}},
        {"board info",
         {0x7E, 0x0F},
         {0x7E, 0x0F, 0x00, 0x02, 0x06, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00,
          0x01}},
        {"Q-Wire clock 5 MHz", {0x7E, 0x18, 0x32}, {0x7E}},
        {"capability without card", {0x7E, 0x28}, {0x7E, 0x00}},
        {"header multiplex on", {0x7E, 0x36, 0x01}, {0x7E}},
        {"port direction", {0x7E, 0x1B, 0x02, 0x1C, 0x7E}, {0x7E}},
        {"port output", {0x7E, 0x1C, 0x02, 0x00, 0x01}, {0x7E}},
        {"repeated frame start", {0x7E, 0x7E, 0x7E, 0x28}, {0x7E, 0x00}},
        {"garbage before a frame", {0x00, 0x13, 0x28, 0x7E, 0x28}, {0x7E, 0x00}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One more reply byte is asked for than expected. An extra byte would then show in the
        // comparison instead of being left unread.
        EXPECT_EQ(Exchange(c.request, c.reply.size() + 1), c.reply);
    }
    // The clock byte 0x32 sent earlier is kept as 50, and the multiplex command both sets and
    // clears the flag.
    EXPECT_EQ(kit_->QWireClockValue(), 50);
    EXPECT_TRUE(kit_->HeaderMultiplex());
    EXPECT_EQ(Exchange({0x7E, 0x36, 0x00}, 2), Bytes{0x7E});
    EXPECT_FALSE(kit_->HeaderMultiplex());
}

TEST_F(SimFirmware, CapabilityReportsTheCard) {
    Boot("card=yes");
    EXPECT_EQ(Exchange({0x7E, 0x28}, 3), (Bytes{0x7E, 0x20}));
}

// A 16-bit write needs address, two data bytes and header. The parser holds the partial frame
// across exchanges, so nothing is replied until the header byte arrives. The data is taken high
// byte first, making 0xABCD.
TEST_F(SimFirmware, FrameSplitAcrossWrites) {
    Boot("");
    EXPECT_EQ(Exchange({0x7E, 0x03, 0x17}, 1), Bytes{});
    EXPECT_EQ(Exchange({0xAB}, 1), Bytes{});
    EXPECT_EQ(Exchange({0xCD, 0x01}, 2), Bytes{0x7E});
    EXPECT_EQ(kit_->Device(1).Register(0x17), 0xABCD);
}

TEST_F(SimFirmware, UnknownCodesGetNoReply) {
    Boot("");
    // Each unknown code is dropped without a reply, and the parser returns to waiting for 0x7E.
    for (const std::uint8_t code : {0x00, 0x01, 0x06, 0x0E, 0x30, 0x7D, 0x80, 0xFF}) {
        SCOPED_TRACE(int{code});
        EXPECT_EQ(Exchange({0x7E, code}, 1), Bytes{});
        // The parser is back to waiting: a following frame is understood.
        EXPECT_EQ(Exchange({0x7E, 0x28}, 3), (Bytes{0x7E, 0x00}));
    }
}

// Register $13 is cleared by a write. Writing $10 on the Plus16 device then brings it back to
// 0x88, its value after reset.
TEST_F(SimFirmware, RegisterTenResetsTheDevice) {
    Boot("header2=plus16");
    EXPECT_EQ(Exchange({0x7E, 0x02, 0x13, 0x00, 0x02}, 1), Bytes{0x7E});
    EXPECT_EQ(kit_->Device(2).Register(0x13), 0x00);
    EXPECT_EQ(Exchange({0x7E, 0x02, 0x10, 0x00, 0x02}, 1), Bytes{0x7E});
    EXPECT_EQ(kit_->Device(2).Register(0x13), 0x88);
}

struct ResetLineCase {
    int header;
    std::uint8_t port;
    std::uint16_t direction;
    std::uint16_t bit;
};

// The host's hardware-reset sequence: direction, line high, line low, line high.
TEST_F(SimFirmware, ResetLineResetsItsDeviceOnly) {
    // Header 1's reset line is port 2 bit 0, and header 2's is port 1 bit 8. Each direction word
    // has that bit clear, which makes it an output, as the input test below shows.
    const ResetLineCase cases[] = {{1, 2, 0x1C7E, 0x0001}, {2, 1, 0xFEF0, 0x0100}};
    for (const ResetLineCase& c : cases) {
        SCOPED_TRACE(c.header);
        // The kit is rebooted for each case so both devices start from power-on.
        Boot("header1=standard,header2=standard");
        // Maps header 1 to 2 and header 2 to 1.
        const int other = 3 - c.header;
        for (const std::uint8_t header : {std::uint8_t{1}, std::uint8_t{2}}) {
            ASSERT_EQ(Exchange({0x7E, 0x02, 0x13, 0x11, header}, 1), Bytes{0x7E});
        }
        // Splits a 16-bit word into the high and low bytes the frame sends in that order.
        auto word = [](std::uint16_t w) {
            return std::pair{static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
        };
        const auto [dirHi, dirLo] = word(c.direction);
        const auto [bitHi, bitLo] = word(c.bit);
        ASSERT_EQ(Exchange({0x7E, 0x1B, c.port, dirHi, dirLo}, 1), Bytes{0x7E});
        ASSERT_EQ(Exchange({0x7E, 0x1C, c.port, bitHi, bitLo}, 1), Bytes{0x7E});
        EXPECT_EQ(kit_->Device(c.header).Register(0x13), 0x11) << "a rising edge does nothing";
        // Driving the line low resets only its own device: $13 returns to 0x88 while the other
        // device keeps 0x11.
        ASSERT_EQ(Exchange({0x7E, 0x1C, c.port, 0x00, 0x00}, 1), Bytes{0x7E});
        EXPECT_EQ(kit_->Device(c.header).Register(0x13), 0x88);
        EXPECT_EQ(kit_->Device(other).Register(0x13), 0x11);
        // Leaves the line high again, as the host's sequence ends.
        ASSERT_EQ(Exchange({0x7E, 0x1C, c.port, bitHi, bitLo}, 1), Bytes{0x7E});
    }
}

TEST_F(SimFirmware, FallingEdgeOnAnInputBitDoesNotReset) {
    Boot("");
    ASSERT_EQ(Exchange({0x7E, 0x02, 0x13, 0x11, 0x01}, 1), Bytes{0x7E});
    // Port 2 bit 0 left an input (direction bit set): the output word alone does nothing.
    ASSERT_EQ(Exchange({0x7E, 0x1B, 0x02, 0xFF, 0xFF}, 1), Bytes{0x7E});
    ASSERT_EQ(Exchange({0x7E, 0x1C, 0x02, 0x00, 0x01}, 1), Bytes{0x7E});
    ASSERT_EQ(Exchange({0x7E, 0x1C, 0x02, 0x00, 0x00}, 1), Bytes{0x7E});
    EXPECT_EQ(kit_->Device(1).Register(0x13), 0x11);
}

TEST(SimKitDevices, HeaderOutsideOneAndTwoIsRefused) {
    // Header 2 has no device option here, so its device reports Variant::None. Header numbers
    // outside 1 and 2 throw.
    const auto kit = test::MakeKit("pace=off");
    EXPECT_THROW(kit->Device(0), std::invalid_argument);
    EXPECT_THROW(kit->Device(3), std::invalid_argument);
    EXPECT_EQ(kit->Device(2).variant(), Variant::None);
}

// The frame table's room for frames that carry their own length (script data, for example).
TEST(SimCommandParser, VariableLengthFrame) {
    CommandParser parser;
    std::vector<Bytes> frames;
    // A definition holds the fixed parameter count, the handler, and an optional function giving
    // extra length. Here the first two parameters, high byte first, count the extra bytes. So 0x00
    // 0x03 makes the next three bytes data even when one is 0x7E, and 0x00 0x00 ends the frame at
    // once.
    parser.Define(0x0C,
                  {2, [&](CommandParser::Params p) { frames.emplace_back(p.begin(), p.end()); },
                   [](CommandParser::Params p) { return std::size_t(p[0] << 8 | p[1]); }});
    parser.Define(0x07, {0, [&](CommandParser::Params) { frames.push_back({}); }, {}});
    for (const std::uint8_t byte : Bytes{0x7E, 0x0C, 0x00, 0x03, 0x7E, 0x0C, 0x01, 0x7E, 0x07, 0x7E,
                                         0x0C, 0x00, 0x00, 0x7E, 0x07}) {
        parser.Feed(byte);
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], (Bytes{0x00, 0x03, 0x7E, 0x0C, 0x01}));
    EXPECT_EQ(frames[1], Bytes{});
    EXPECT_EQ(frames[2], (Bytes{0x00, 0x00}));
    EXPECT_EQ(frames[3], Bytes{});
}

} // namespace
} // namespace lk::sim
