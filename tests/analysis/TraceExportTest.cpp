// The trace in other tools' formats: a VCD that a strict reader accepts and that gives back
// the same accesses at their times, and a CSV with every column and the register names.
#include "analysis/TraceExport.h"

#include "VcdChecker.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lk::analysis {
namespace {

using testing::ParseVcd;

// The aggregate order is device, isRead, address, data, three fields set to 1, then timestamp. The
// CSV tests show those three as "1" bytes per access and access "1 of 1".
TraceEntry Entry(bool read, std::uint8_t device, std::uint8_t address, std::uint16_t data,
                 std::uint32_t timestamp) {
    return {device, static_cast<std::uint8_t>(read ? 1 : 0), address, data, 1, 1, 1, timestamp};
}

// Newest first, as the board lists it: two accesses in one microsecond, repeated values, and
// the timestamp counter wrapping between the two oldest.
const std::vector<TraceEntry> kTrace = {
    Entry(true, 2, 0xD2, 0x00C4, 40),          Entry(false, 1, 0x22, 0x00A0, 13),
    Entry(false, 1, 0x21, 0x00A0, 13),         Entry(true, 1, 0xE1, 0xFFFF, 5),
    Entry(false, 1, 0x11, 0x1234, 0xFFFFFFF0),
};

// The time is in the dump's units, alongside the access decoded there.
struct ReadBack {
    std::uint64_t time;
    TraceEntry entry;
};

// VCD vector values are strings of binary digits; for example, "101" becomes 5.
std::uint32_t FromBinary(const std::string& bits) {
    return static_cast<std::uint32_t>(std::stoul(bits, nullptr, 2));
}

// The accesses a viewer sees: the values standing when `access` rises.
std::vector<ReadBack> AccessesOf(const testing::VcdDump& dump) {
    // This maps each variable's name to its short VCD id, so the signals can be looked up by their
    // qwire.* names.
    std::map<std::string, std::string> idOf;
    for (const auto& [id, var] : dump.variables) {
        idOf[var.name] = id;
    }
    // Changes are applied in file order, so at each rising edge of access, `now` holds every
    // signal's latest value.
    std::map<std::string, std::string> now;
    std::vector<ReadBack> accesses;
    for (const auto& change : dump.changes) {
        now[change.id] = change.value;
        // Only a change to "1" counts as an access; the falling edge is ignored.
        if (change.id == idOf["qwire.access"] && change.value == "1") {
            TraceEntry e{};
            e.isRead = static_cast<std::uint8_t>(now[idOf["qwire.read"]] == "1");
            e.device = static_cast<std::uint8_t>(FromBinary(now[idOf["qwire.device"]]));
            e.address = static_cast<std::uint8_t>(FromBinary(now[idOf["qwire.address"]]));
            e.data = static_cast<std::uint16_t>(FromBinary(now[idOf["qwire.data"]]));
            accesses.push_back({change.time, e});
        }
    }
    return accesses;
}

TEST(TraceTimelineTest, OldestFirstWithTheCounterCarriedPastItsWrap) {
    const auto timeline = TraceTimeline(kTrace);
    ASSERT_EQ(timeline.size(), 5U);
    // The oldest entry is the last one in kTrace, at trace address 4.
    EXPECT_EQ(timeline[0].traceAddress, 4U);
    EXPECT_EQ(timeline[0].timeUs, 0xFFFFFFF0U);
    // The timestamp 5 comes after 0xFFFFFFF0, so it is carried past the wrap to 0x1_0000_0005. The
    // newest entry, 40 = 0x28, becomes 0x1_0000_0028.
    EXPECT_EQ(timeline[1].timeUs, 0x100000005U);
    EXPECT_EQ(timeline[4].traceAddress, 0U);
    EXPECT_EQ(timeline[4].timeUs, 0x100000028U);
}

TEST(TraceVcdTest, AStrictReaderGetsBackTheSameAccessesAtTheirTimes) {
    std::ostringstream out;
    WriteTraceVcd(out, kTrace);
    const auto dump = ParseVcd(out.str());
    ASSERT_EQ(dump.error, "") << out.str();
    EXPECT_EQ(dump.timescale, "1ns");
    // The expected count matches the five signals AccessesOf reads: access, read, device, address
    // and data.
    EXPECT_EQ(dump.variables.size(), 5U);

    const auto accesses = AccessesOf(dump);
    ASSERT_EQ(accesses.size(), kTrace.size());
    const auto timeline = TraceTimeline(kTrace);
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        const TraceEntry& want = timeline[i].entry;
        const TraceEntry& got = accesses[i].entry;
        EXPECT_EQ(got.isRead, want.isRead) << i;
        EXPECT_EQ(got.device, want.device) << i;
        EXPECT_EQ(got.address, want.address) << i;
        EXPECT_EQ(got.data, want.data) << i;
    }
    // The dump's timescale is 1 ns, so microsecond times are multiplied by 1000.
    EXPECT_EQ(accesses[0].time, 0xFFFFFFF0ULL * 1000);
    EXPECT_EQ(accesses[1].time, 0x100000005ULL * 1000);
    // Two accesses in one microsecond stay apart and in order.
    EXPECT_EQ(accesses[2].time, 0x10000000DULL * 1000);
    // The accesses at timeline positions 2 and 3 share the timestamp 13 µs. The second is placed 2
    // ns after the first so a viewer sees two separate rising edges.
    EXPECT_EQ(accesses[3].time, accesses[2].time + 2);
}

TEST(TraceVcdTest, AnEmptyTraceIsAValidDumpWithoutAccesses) {
    std::ostringstream out;
    WriteTraceVcd(out, {});
    const auto dump = ParseVcd(out.str());
    EXPECT_EQ(dump.error, "");
    EXPECT_TRUE(AccessesOf(dump).empty());
}

TEST(VcdCheckerTest, RefusesWhatTheGrammarForbids) {
    // The header declares one 4-bit wire with the id "!".
    const std::string head = "$timescale 1 ns $end $scope module m $end $var wire 4 ! v $end "
                             "$upscope $end $enddefinitions $end\n";
    EXPECT_EQ(ParseVcd(head + "#1 b101 !\n#2 b0 !\n").error, "");
    EXPECT_NE(ParseVcd(head + "#2 b1 !\n#1 b0 !\n").error, ""); // time going back
    EXPECT_NE(ParseVcd(head + "#1 b10101 !\n").error, "");      // wider than declared
    EXPECT_NE(ParseVcd(head + "#1 b1 ?\n").error, "");          // undeclared
    EXPECT_NE(ParseVcd(head + "#1 1!\n").error, "");            // scalar on a vector
    EXPECT_NE(ParseVcd(head + "$dumpvars b1 !\n").error, "");   // block without $end
    // A timescale number must be 1, 10 or 100, and a $scope needs a matching $upscope.
    EXPECT_NE(ParseVcd("$timescale 3 ns $end $enddefinitions $end").error, "");
    EXPECT_NE(ParseVcd("$scope module m $end $enddefinitions $end").error, "");
}

TEST(TraceCsvTest, EveryColumnOfTheViewerAndTheRegisterName) {
    std::ostringstream out;
    // The two newest entries are used. The namer returns an empty name for every address but 0x22,
    // leaving those Register cells empty, and the name containing quotes and a comma comes out
    // quoted.
    WriteTraceCsv(out, std::span(kTrace).first(2), [](std::uint8_t address) {
        return address == 0x22 ? std::string("PLL \"Control\", main") : std::string();
    });
    // Rows stay in the given newest-first order, with the trace address counting from 0 in five
    // hex digits and the raw timestamp in ten decimal digits.
    EXPECT_EQ(out.str(),
              "Trace Address,Timestamp (us),Q-WIRE,Device,Address,Bytes per Access,Access,Data,"
              "Register\n"
              "0x00000,0000000040,Read,2,0xD2,1,1 of 1,0x00C4,\n"
              "0x00001,0000000013,Write,1,0x22,1,1 of 1,0x00A0,\"PLL \"\"Control\"\", main\"\n");
}

TEST(TraceCsvTest, RowsCountOnFromTheFirstTraceAddressRead) {
    std::ostringstream out;
    // The two oldest entries are passed with no namer and a first trace address of 0x1FFFE, so the
    // rows are numbered 0x1FFFE and 0x1FFFF. The CSV keeps the raw timestamp 4294967280
    // (0xFFFFFFF0) without carrying it past the wrap.
    WriteTraceCsv(out, std::span(kTrace).subspan(3), {}, 0x1FFFE);
    EXPECT_EQ(out.str(),
              "Trace Address,Timestamp (us),Q-WIRE,Device,Address,Bytes per Access,Access,Data,"
              "Register\n"
              "0x1FFFE,0000000005,Read,1,0xE1,1,1 of 1,0xFFFF,\n"
              "0x1FFFF,4294967280,Write,1,0x11,1,1 of 1,0x1234,\n");
}

} // namespace
} // namespace lk::analysis
