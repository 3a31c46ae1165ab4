// The command table of the debug listing matches its printf format for any field values.
#include "script/DebugListing.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace lk::script {
namespace {

// Checks FormatDebugListing against a separate rendering: PrintfCommandLine rebuilds each command
// line with snprintf, and the tests compare whole listings of the command, string and label
// tables, random commands for field widths and masking, fixed strings and labels for alignment and
// the Initbuf cases.
std::string PrintfCommandLine(std::size_t index, const CommandRecord& c) {
    char line[512];
    const auto& op = c.operands;
    // Values are cut to their low 16 bits and kinds to 8, so -70000, 0xFFFEEE90, prints as ee90.
    const auto low = [](std::int32_t v) { return static_cast<unsigned>(v) & 0xFFFFu; };
    const auto kind = [](OperandKind k) { return static_cast<unsigned>(k) & 0xFFu; };
    // Location is the command's index in the table, printed in hex.
    std::snprintf(line, sizeof line,
                  "Line %5d Location %3x Command=%2x Param1=%2x %4x[%3x] Param2=%2x %4x[%3x] "
                  "Param3=%2x %4x[%3x] RefLabels=%s[%s],%s[%s],%s[%s]\n",
                  c.line, static_cast<unsigned>(index), c.opcode, kind(op[0].kind),
                  low(op[0].value), low(op[0].extra), kind(op[1].kind), low(op[1].value),
                  low(op[1].extra), kind(op[2].kind), low(op[2].value), low(op[2].extra),
                  op[0].refName.c_str(), op[0].indexName.c_str(), op[1].refName.c_str(),
                  op[1].indexName.c_str(), op[2].refName.c_str(), op[2].indexName.c_str());
    return line;
}

TEST(DebugListing, CommandLinesFollowTheirFormat) {
    // A fixed seed keeps the 300 random commands the same on every run.
    std::mt19937 random(3);
    // Half the values come from a list of small, boundary and negative values; the rest are raw
    // 32-bit draws.
    const auto anyValue = [&] {
        const std::int32_t picks[] = {0, 1, -1, 9, 0x10, 0xFFF, 0x1000, 0xFFFF, 0x12345, -70000};
        return random() % 2 ? picks[random() % std::size(picks)]
                            : static_cast<std::int32_t>(random());
    };
    CompileTables tables;
    std::string expected = "Command table\n";
    for (std::size_t i = 0; i < 300; ++i) {
        CommandRecord command;
        // Half the line numbers run to 199999, wider than %5d; the rest are single digits.
        command.line = static_cast<int>(random() % 2 ? random() % 200000 : random() % 10);
        // Two in three opcodes are below 0x40; the rest start at 0x1000, wider than %2x.
        command.opcode = random() % 3 ? random() % 0x40 : 0x1000 + random() % 10;
        for (Operand& operand : command.operands) {
            const OperandKind kinds[] = {OperandKind::Constant, OperandKind::EndOfParams,
                                         OperandKind::LongConstant, OperandKind::StarName,
                                         OperandKind::ConstIndexElement};
            operand.kind = kinds[random() % std::size(kinds)];
            operand.value = anyValue();
            operand.extra = anyValue();
            operand.refName = random() % 2 ? "name" + std::to_string(random() % 1000) : "";
            operand.indexName = random() % 4 ? "" : "idx";
        }
        expected += PrintfCommandLine(i, command);
        tables.commands.push_back(command);
    }
    // With no strings or labels both headings still print, each after a blank line.
    expected += "\nString table\n\nLabel table\n";
    EXPECT_EQ(FormatDebugListing(tables), expected);
}

TEST(DebugListing, StringAndLabelEntries) {
    CompileTables tables;
    tables.strings = {"first", "", "third"};
    LabelRecord label;
    label.name = "Start";
    label.kind = LabelKind::Command;
    label.line = 3;
    label.commandLocation = 12;
    tables.labels.push_back(label);
    label.name = "ThisNameIsLongerThanTwenty";
    label.kind = LabelKind::Constant;
    label.value = -7;
    tables.labels.push_back(label);
    label.name = "";
    label.kind = LabelKind::Initbuf;
    label.value = -1; // an Initbuf of -1 prints nothing after its heading
    tables.labels.push_back(label);
    label.kind = LabelKind::Initbuf;
    label.value = 12345;
    label.location = 4095;
    tables.labels.push_back(label);
    EXPECT_EQ(FormatDebugListing(tables),
              "Command table\n"
              "\nString table\n"
              "   0 first\n"
              "   1 \n"
              "   2 third\n"
              "\nLabel table\n"
              "Line     3 Label no    0                Start Command,                   "
              "Location=12\n"
              "Line     3 Label no    1 ThisNameIsLongerThanTwenty Constant, value=-7\n"
              "Line     3 Label no    2                      "
              "Line     3 Label no    3                      Initbuf,  value=12345,      "
              "Location=4095\n");
}

} // namespace
} // namespace lk::script
