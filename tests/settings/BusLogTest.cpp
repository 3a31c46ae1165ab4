// The bus log's cap, its rows and its CSV.
#include "settings/BusLog.h"

#include <gtest/gtest.h>

namespace lk::settings {
namespace {

// With a capacity of three and five writes to addresses 0x11 through 0x15, the log drops the
// oldest entries and keeps 0x13, 0x14 and 0x15 in the order they were added. Added still counts
// all five, including the two dropped.
TEST(BusLog, KeepsTheNewestUpToItsCapacity) {
    BusLog log(3);
    for (std::uint8_t a = 0x11; a <= 0x15; ++a) {
        log.AddAccess(BusEvent::Write, 1, a, a, 8, true);
    }
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().address, 0x13);
    EXPECT_EQ(entries.back().address, 0x15);
    EXPECT_EQ(log.Added(), 5u);
}

TEST(BusLog, RowsAndCsv) {
    BusLog log;
    log.AddScriptLine(BusEvent::ScriptStart, "sweep.pes");
    log.AddAccess(BusEvent::Write, 2, 0x17, 0x3F1F, 16, true);
    log.AddAccess(BusEvent::Read, 1, 0xE1, 0, 8, false);
    log.AddScriptLine(BusEvent::ScriptEnd, "Script finished, \"ok\"");
    const std::string csv = log.ToCsv(device::PageForm::Plus);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
        // Only the column-title row starts with 'T'. Every other row loses its first 13
        // characters, so the comparisons below skip whatever time text the log wrote there.
        lines.push_back(csv.substr(start, end - start).substr(csv[start] == 'T' ? 0 : 13));
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Time,Header,Access,Address,Name,Value,Result");
    // A script row leaves the header, address, name and value columns empty. It puts its event
    // name in the Access column and its text in the Result column.
    EXPECT_EQ(lines[1], ",Script start,,,,sweep.pes");
    // The name comes from RegisterName for the Plus form. A 16-bit value is printed as four hex
    // digits after '$'.
    EXPECT_EQ(lines[2], "2,Write,$17,Extended RX Offset Register($17),$3F1F,OK");
    // A failed read has no value.
    EXPECT_EQ(lines[3], "1,Read,$E1,General Control Reg read-back($E1),,Failed");
    // A field holding a comma or quotes is wrapped in quotes, and each inner quote is doubled.
    EXPECT_EQ(lines[4], ",Script end,,,,\"Script finished, \"\"ok\"\"\"");
}

} // namespace
} // namespace lk::settings
