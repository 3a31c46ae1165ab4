// The run thread's message assembler and receive reader: byte streams in, whole messages out.
#include "script/MessageAssembler.h"

#include "link/CUSB.h"
#include "script/RxByteReader.h"
#include "support/ScriptedDriver.h"

#include <gtest/gtest.h>
#include <random>

namespace lk::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An Assembled holds the code and data copied from one completed message, with defaulted equality
// so that whole lists can be compared.
struct Assembled {
    std::uint8_t code;
    Bytes data;
    bool operator==(const Assembled&) const = default;
};

// Bytes are fed one at a time into a fresh assembler, and the message is copied out at each
// Complete result. A stream that ends mid-message therefore contributes nothing for that message.
std::vector<Assembled> Assemble(const Bytes& stream) {
    MessageAssembler assembler;
    std::vector<Assembled> out;
    for (const std::uint8_t byte : stream) {
        if (assembler.Feed(byte) == FeedResult::Complete) {
            out.push_back(
                {static_cast<std::uint8_t>(assembler.message().code), assembler.message().data});
        }
    }
    return out;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Assembled> messages;
};

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, AssembleIntoMessages) {
    EXPECT_EQ(Assemble(GetParam().stream), GetParam().messages);
}

// 0x7E starts a frame and the next byte is the code. Data lengths follow the code: two bytes for
// 0x05, five for 0x06, four for 0x0B, three for 0x08, 0x0C, 0x0D, 0x19 and 0x1A, and none for 0x07
// and 0x38. Repeated 0x7E before a code are skipped, but 0x7E inside data is data. An unknown code
// such as 0x30 is dropped until the next 0x7E.
INSTANTIATE_TEST_SUITE_P(
    Cases, Streams,
    ::testing::Values(
        StreamCase{"RepeatedFrameStart", {0x7E, 0x7E, 0x08, 0x03, 0x00, 0x05}, {{0x08, {3, 0, 5}}}},
        StreamCase{"UnknownCodeDropped", {0x7E, 0x30, 0x7E, 0x07}, {{0x07, {}}}},
        StreamCase{"NoiseBeforeTheFrame", {0x00, 0x13, 0x7E, 0x38}, {{0x38, {}}}},
        StreamCase{"TwoValueStoreBlock",
                   {0x7E, 0x18, 0x02, 0x00, 0x02, 0x12, 0x34, 0xAB, 0xCD},
                   {{0x18, {2, 0, 2, 0x12, 0x34, 0xAB, 0xCD}}}},
        StreamCase{"EmptyStoreBlock", {0x7E, 0x18, 0x01, 0x00, 0x00}, {{0x18, {1, 0, 0}}}},
        StreamCase{
            "FrameStartAsData", {0x7E, 0x08, 0x7E, 0x7E, 0x7E}, {{0x08, {0x7E, 0x7E, 0x7E}}}},
        StreamCase{"EveryLength",
                   {0x7E, 0x05, 1,    2,    0x7E, 0x06, 1,    2,    3, 4,    5,    0x7E, 0x0B,
                    0,    0,    0x0B, 0xB8, 0x7E, 0x0C, 0,    0,    9, 0x7E, 0x0D, 3,    0,
                    7,    0x7E, 0x19, 1,    0,    0,    0x7E, 0x1A, 1, 0,    0},
                   {{0x05, {1, 2}},
                    {0x06, {1, 2, 3, 4, 5}},
                    {0x0B, {0, 0, 0x0B, 0xB8}},
                    {0x0C, {0, 0, 9}},
                    {0x0D, {3, 0, 7}},
                    {0x19, {1, 0, 0}},
                    {0x1A, {1, 0, 0}}}},
        StreamCase{"IncompleteMessageWaits", {0x7E, 0x0A, 1, 0}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The board sends at most 47 values a block; a larger count is a corrupted byte, and taking
// it would swallow the messages that follow (up to 131 KB for a count of 0xFFFF).
TEST(MessageAssembler, StoreBlockCountIsBoundedByWhatTheBoardSends) {
    // A store block frame here is 0x7E, 0x18, one header byte, a big-endian count, then count
    // big-endian values 0, 1, 2 and so on.
    const auto block = [](std::uint16_t count) {
        Bytes stream = {0x7E, 0x18, 0x04, static_cast<std::uint8_t>(count >> 8),
                        static_cast<std::uint8_t>(count)};
        for (std::uint16_t i = 0; i < count; ++i) {
            stream.push_back(static_cast<std::uint8_t>(i >> 8));
            stream.push_back(static_cast<std::uint8_t>(i));
        }
        return stream;
    };
    // At the limit, the block is taken whole (3 + 2 × count data bytes), and the frame after it is
    // still assembled as its own message.
    Bytes largest = block(kMaxStoreBlockValues);
    largest.insert(largest.end(), {0x7E, 0x07});
    const auto messages = Assemble(largest);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].data.size(), 3u + 2u * kMaxStoreBlockValues);
    EXPECT_EQ(messages[1].code, 0x07);

    // Counts of one over the limit and of 4095 are rejected on the last count byte, with Value()
    // still reporting the count. The bytes 0x7E 0x0C 0 0 9 that follow then form a normal
    // three-byte ScriptEnd message.
    for (const std::uint16_t count :
         {std::uint16_t{kMaxStoreBlockValues + 1}, std::uint16_t{4095}}) {
        MessageAssembler assembler;
        FeedResult last = FeedResult::Pending;
        for (const std::uint8_t byte :
             Bytes{0x7E, 0x18, 0x04, static_cast<std::uint8_t>(count >> 8),
                   static_cast<std::uint8_t>(count)}) {
            last = assembler.Feed(byte);
        }
        EXPECT_EQ(last, FeedResult::OversizedBlock) << count;
        EXPECT_EQ(assembler.message().Value(), count);
        // What follows is read as messages again, not as the block's values.
        for (const std::uint8_t byte : Bytes{0x7E, 0x0C, 0, 0}) {
            EXPECT_EQ(assembler.Feed(byte), FeedResult::Pending);
        }
        EXPECT_EQ(assembler.Feed(9), FeedResult::Complete) << count;
        EXPECT_EQ(assembler.message().code, BoardMessage::ScriptEnd);
    }
}

// The fixed seed makes the 3000 rounds repeat exactly. About a quarter of the bytes are 0x7E, so
// frame starts, restarts and cut-off messages are frequent in streams of up to 399 bytes.
TEST(MessageAssembler, RandomStreamsNeverBreakIt) {
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        Bytes stream(random() % 400);
        for (auto& byte : stream) {
            byte = random() % 4 == 0 ? 0x7E : static_cast<std::uint8_t>(random());
        }
        MessageAssembler assembler;
        for (const std::uint8_t byte : stream) {
            if (assembler.Feed(byte) == FeedResult::Complete) {
                const Message& m = assembler.message();
                const auto length = MessageDataLength(static_cast<std::uint8_t>(m.code));
                ASSERT_TRUE(length.has_value());
                // A store block's length follows from its own count: three header bytes plus two
                // per value. Every other code has its fixed length.
                if (m.code == BoardMessage::StoreBlock) {
                    ASSERT_EQ(m.data.size(), 3u + 2u * m.Value());
                } else {
                    ASSERT_EQ(m.data.size(), *length);
                }
            }
        }
        // A message cut off by the end of a run must not swallow the next run's first frame.
        assembler.Reset();
        for (const std::uint8_t byte : Bytes{0x7E, 0x7E, 0x07}) {
            assembler.Feed(byte);
        }
        // After Reset, the doubled frame start and the 0x07 must give a ClearOutput message in
        // every round, whatever partial frame the random stream left behind.
        EXPECT_EQ(assembler.message().code, BoardMessage::ClearOutput) << "round " << round;
    }
}

// The fixture resets the scripted driver, loads its function table and opens the link. link is
// declared before reader, so it is constructed first and is ready when the reader takes it.
class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        test::Scripted().Reset();
        ASSERT_TRUE(link.LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(link.Open());
    }
    CUSB link;
    RxByteReader reader{link};
};

// 300 waiting bytes are returned in order through exactly two FT_Read calls, which matches reads
// of at most 256 bytes: 256 followed by 44.
TEST_F(Reader, ReadsTheQueueInBlocksOf256) {
    Bytes waiting(300);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        waiting[i] = static_cast<std::uint8_t>(i);
    }
    test::Scripted().Preload(waiting);
    test::Scripted().ClearCalls();
    std::uint8_t byte = 0;
    for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_EQ(reader.Next(byte), RxByteReader::Result::Byte);
        ASSERT_EQ(byte, waiting[i]);
    }
    EXPECT_EQ(reader.Next(byte), RxByteReader::Result::NoByte);
    const auto& calls = test::Scripted().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FT_Read"), 2);
}

// 0xBFFF waiting bytes are still read normally. After more bytes are preloaded and the reader is
// reset, Next reports MaxRxQueue, and a failing driver status reports ThreadError.
TEST_F(Reader, FullQueueAndDriverFailure) {
    test::Scripted().Preload(Bytes(0xBFFF, 1));
    std::uint8_t byte = 0;
    EXPECT_EQ(reader.Next(byte), RxByteReader::Result::Byte); // 0xBFFF waiting is still fine
    test::Scripted().Preload(Bytes(300, 2));
    reader.Reset();
    EXPECT_EQ(reader.Next(byte), RxByteReader::Result::MaxRxQueue);
    test::Scripted().failStatus = true;
    EXPECT_EQ(reader.Next(byte), RxByteReader::Result::ThreadError);
}

// The first Next fetches all three bytes at once. After Reset, the two not yet handed out are
// gone, and Next finds no byte.
TEST_F(Reader, ResetDropsWhatABrokenOffRunLeft) {
    test::Scripted().Preload({0x7E, 0x08, 0x01});
    std::uint8_t byte = 0;
    ASSERT_EQ(reader.Next(byte), RxByteReader::Result::Byte);
    reader.Reset();
    EXPECT_EQ(reader.Next(byte), RxByteReader::Result::NoByte);
}

} // namespace
} // namespace lk::script
