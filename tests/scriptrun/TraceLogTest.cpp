// The trace viewer's rules without its window: rows, "NO DATA", addresses and the saved file.
#include "script/TraceLog.h"

#include "support/ScriptedDriver.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace lk::script {
namespace {

using test::Bytes;
using test::Scripted;

// Makes the n-th test entry: device 1, a write for even n and a read for odd n, address 0x10+n,
// data 0x0A05, access 1 of 2 of one byte each, and a timestamp of 1000·n µs. The address and n are
// 8-bit and wrap when n is large.
TraceEntry Entry(std::uint8_t n) {
    return {1,
            static_cast<std::uint8_t>(n % 2),
            static_cast<std::uint8_t>(0x10 + n),
            0x0A05,
            1,
            2,
            1,
            1000u * n};
}

TEST(TraceLog, RowsOfAShortTraceEndWithNoData) {
    std::vector<TraceEntry> entries;
    for (std::uint8_t n = 0; n < 5; ++n) {
        entries.push_back(Entry(n));
    }
    // Five entries give six rows. The extra row sits at the address after the last entry and reads
    // "NO DATA".
    const auto rows = TracePageRows(0, entries);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1],
              (TraceRow{"0x00001", "0000001000", "Read", "1", "0x11", "1", "1 of 2", "0x0A05"}));
    EXPECT_EQ(rows[0][2], "Write");
    EXPECT_EQ(rows[5][0], "0x00005");
    EXPECT_EQ(rows[5][1], "NO DATA");
    // A full 2048-entry page fills every row, so no "NO DATA" row is added.
    EXPECT_EQ(TracePageRows(0x1F800, std::vector<TraceEntry>(2048)).size(), 2048u);
}

TEST(TraceLog, StartAddressRules) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> address;
        const char* message;
    };
    // Only uppercase hex digits in the range 0x00000 to 0x1FFFF are accepted, and empty text means
    // 0. Lowercase, spaces and a 0x prefix count as not hexadecimal. A very long string is
    // reported as out of range rather than overflowing.
    const Case cases[] = {
        {"1FFFF", 0x1FFFF, ""},
        {"00000", 0, ""},
        {"", 0, ""},
        {"20000", std::nullopt, "Error - Trace start address must be 0x00000 to 0x1FFFF"},
        {"FFFFFFFFFFFFFFFFFFFF", std::nullopt,
         "Error - Trace start address must be 0x00000 to 0x1FFFF"},
        {"1fff", std::nullopt, "Error - Register address must be hexadecimal"},
        {"12 4", std::nullopt, "Error - Register address must be hexadecimal"},
        {"0x100", std::nullopt, "Error - Register address must be hexadecimal"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(ParseTraceAddress(c.text, message), c.address) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(TraceLog, PagingWrapsRoundTheTrace) {
    // Pages are 0x800 entries long and wrap within 0x20000. For example, 0x1FFFF + 0x800 =
    // 0x207FF, which wraps to 0x7FF. Stepping back from 0 gives 0x1F800.
    EXPECT_EQ(StepTraceAddress(0x1F800, true), 0u);
    EXPECT_EQ(StepTraceAddress(0, false), 0x1F800u);
    EXPECT_EQ(StepTraceAddress(0x1FFFF, true), 0x7FFu);
    EXPECT_EQ(StepTraceAddress(0x800, false), 0u);
    EXPECT_EQ(TraceAddressText(0x1F800), "1F800");
}

class TraceSave : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the scripted driver, loads and opens it, then lets any write through, so only
        // replies to code 0x1A need to be scripted.
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
        Scripted().acceptAnyWrite = true;
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Builds the 14-byte record for one entry as it comes over the link: 0x7E 0x17, then the
    // fields, with data as two bytes and the timestamp as four bytes, high byte first.
    static Bytes Wire(const TraceEntry& e) {
        return {0x7E,
                0x17,
                e.device,
                e.isRead,
                e.address,
                static_cast<std::uint8_t>(e.data >> 8),
                static_cast<std::uint8_t>(e.data),
                e.bytesPerAccess,
                e.accessCount,
                e.accessNumber,
                static_cast<std::uint8_t>(e.timestampUs >> 24),
                static_cast<std::uint8_t>(e.timestampUs >> 16),
                static_cast<std::uint8_t>(e.timestampUs >> 8),
                static_cast<std::uint8_t>(e.timestampUs)};
    }

    CLK3100Brd board;
    std::string path =
        (std::filesystem::temp_directory_path() / ("lk-trace-" + std::to_string(getpid()) + ".txt"))
            .string();
    // A fixed time makes the "File created" line predictable. tm_mon counts from 0 and tm_year
    // from 1900.
    std::tm when = [] {
        std::tm t{};
        t.tm_mday = 3;
        t.tm_mon = 11;
        t.tm_year = 126;
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = 7;
        return t;
    }();
};

TEST_F(TraceSave, HeaderAndOneLinePerEntry) {
    Bytes reply = Wire(Entry(0));
    const Bytes second = Wire(Entry(1));
    reply.insert(reply.end(), second.begin(), second.end());
    // The bytes 0x7E 0x15 after the two records end the reply. Each record becomes one line, with
    // " Read" padded to the width of "Write".
    reply.insert(reply.end(), {0x7E, 0x15});
    Scripted().replyToCode[0x1A] = {reply};
    ASSERT_EQ(SaveTrace(board, path, when), TraceSaveResult::Saved);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(
        text.str(),
        "Note: Ordered from last Q-WIRE access to first Q-WIRE access\n\n"
        "Trace File: " +
            path +
            "\n"
            "File created: 3/12/2026 - 09:05:07\n\n"
            "Trace Address 0x00000 Timestamp 0000000000 Device 1 Operation Write Address 0x10 "
            "Bytes per Access 1 Access   1 of   2 Data 0x0A05\n"
            "Trace Address 0x00001 Timestamp 0000001000 Device 1 Operation  Read Address 0x11 "
            "Bytes per Access 1 Access   1 of   2 Data 0x0A05\n");
}

TEST_F(TraceSave, FullPageAsksForTheNextOne) {
    Bytes page;
    for (int k = 0; k < 2048; ++k) {
        const Bytes entry = Wire(Entry(static_cast<std::uint8_t>(k)));
        page.insert(page.end(), entry.begin(), entry.end());
    }
    // A first page of exactly 2048 entries makes SaveTrace ask again. The second reply is only the
    // end marker.
    Scripted().replyToCode[0x1A] = {page, {0x7E, 0x15}};
    ASSERT_EQ(SaveTrace(board, path, when), TraceSaveResult::Saved);
    int requests = 0;
    for (const auto& write : Scripted().writes) {
        requests += write.size() == 8 && write[1] == 0x1A;
    }
    EXPECT_EQ(requests, 2);
    // The last request is the one for the second page, and it carries 0x800.
    EXPECT_EQ(Scripted().writes.back(), (Bytes{0x7E, 0x1A, 0, 0, 0x08, 0x00, 0x08, 0x00}));
}

TEST_F(TraceSave, ASaveCutOffByTheLinkSaysItIsIncomplete) {
    // Sleeps do nothing, so the link's retries on the broken page take no time.
    board.SetSleepFunction([](unsigned) {});
    Bytes page;
    for (int k = 0; k < 2048; ++k) {
        const Bytes entry = Wire(Entry(static_cast<std::uint8_t>(k)));
        page.insert(page.end(), entry.begin(), entry.end());
    }
    // The second page breaks off after three entries.
    Bytes cut(page.begin(), page.begin() + 3 * 14);
    cut.insert(cut.end(), {0x7E, 0x17, 1});
    Scripted().replyToCode[0x1A] = {page, cut};
    ASSERT_EQ(SaveTrace(board, path, when), TraceSaveResult::LinkFailed);
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    const std::size_t header = 5;
    // Five header lines (note, blank, file name, creation time, blank), 2048 lines for the first
    // page, the three whole entries from the cut page, and one INCOMPLETE line.
    ASSERT_EQ(lines.size(), header + 2048u + 3u + 1u);
    EXPECT_TRUE(lines[header + 2050].starts_with("Trace Address 0x00802 ")) << lines[header + 2050];
    EXPECT_EQ(lines.back(),
              "INCOMPLETE: the trace could not be read from trace address 0x00803 on");
}

TEST_F(TraceSave, FailuresAreTold) {
    // A reply holding only 0x7E counts as a link failure. An unwritable path is reported as a file
    // failure.
    Scripted().replyToCode[0x1A] = {{0x7E}};
    EXPECT_EQ(SaveTrace(board, path, when), TraceSaveResult::LinkFailed);
    EXPECT_EQ(SaveTrace(board, "/nonexistent/folder/trace.txt", when), TraceSaveResult::FileFailed);
}

} // namespace
} // namespace lk::script
