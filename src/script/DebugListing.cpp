#include "script/DebugListing.h"

#include "script/FormatText.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <memory>

namespace lk::script {
namespace {

unsigned Low16(std::int32_t value) {
    return static_cast<unsigned>(value) & 0xFFFFu;
}

// printf's "%<width>d" and "%<width>x", without its cost: the command table of a large script
// has thousands of lines of twenty fields each.
void AppendRightAligned(std::string& out, const char* begin, const char* end, int width) {
    const auto length = static_cast<int>(end - begin);
    if (length < width) {
        out.append(static_cast<std::size_t>(width - length), ' ');
    }
    out.append(begin, end);
}

void AppendDecimal(std::string& out, std::int64_t value, int width) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    AppendRightAligned(out, digits, result.ptr, width);
}

void AppendHex(std::string& out, std::uint32_t value, int width) {
    char digits[16];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value, 16);
    AppendRightAligned(out, digits, result.ptr, width);
}

// "Param%d=%2x %4x[%3x] " for one operand.
void AppendOperand(std::string& out, int position, const Operand& operand) {
    out += "Param";
    out += static_cast<char>('0' + position);
    out += '=';
    AppendHex(out, static_cast<std::uint32_t>(operand.kind) & 0xFFu, 2);
    out += ' ';
    AppendHex(out, Low16(operand.value), 4);
    out += '[';
    AppendHex(out, Low16(operand.extra), 3);
    out += "] ";
}

// "Line %5d Location %3x Command=%2x Param1=%2x %4x[%3x] Param2=%2x %4x[%3x]
//  Param3=%2x %4x[%3x] RefLabels=%s[%s],%s[%s],%s[%s]\n"
void AppendCommand(std::string& out, std::size_t index, const CommandRecord& command) {
    out += "Line ";
    AppendDecimal(out, command.line, 5);
    out += " Location ";
    AppendHex(out, static_cast<std::uint32_t>(index), 3);
    out += " Command=";
    AppendHex(out, command.opcode, 2);
    out += ' ';
    for (int i = 0; i < 3; ++i) {
        AppendOperand(out, i + 1, command.operands[static_cast<std::size_t>(i)]);
    }
    out += "RefLabels=";
    for (std::size_t i = 0; i < 3; ++i) {
        const Operand& operand = command.operands[i];
        out += i == 0 ? "" : ",";
        // %s stops at a NUL; names never hold one, but keep the same output if they did.
        out += operand.refName.c_str();
        out += '[';
        out += operand.indexName.c_str();
        out += ']';
    }
    out += '\n';
}

void AppendLabel(std::string& out, std::size_t index, const LabelRecord& label) {
    AppendFormat(out, "Line %5d Label no %4d %20s ", label.line, static_cast<int>(index),
                 label.name.c_str());
    switch (label.kind) {
    case LabelKind::Command:
        AppendFormat(out, "Command,                   Location=%d\n", label.commandLocation);
        break;
    case LabelKind::Constant:
        AppendFormat(out, "Constant, value=%d\n", label.value);
        break;
    case LabelKind::Variable:
        AppendFormat(out, "Variable, value=%4d,      Location=%d\n", label.value, label.location);
        break;
    case LabelKind::Initbuf:
        if (label.value != -1) {
            AppendFormat(out, "Initbuf,  value=%4d,      Location=%d\n", label.value,
                         label.location);
        }
        break;
    default: // Signed: nothing, not even a line end
        break;
    }
}

} // namespace

std::string FormatDebugListing(const CompileTables& tables) {
    std::string out;
    out.reserve(tables.commands.size() * 160 + tables.labels.size() * 96 + 64);
    out += "Command table\n";
    for (std::size_t d = 0; d < tables.commands.size(); ++d) {
        AppendCommand(out, d, tables.commands[d]);
    }
    out += "\nString table\n";
    for (std::size_t i = 0; i < tables.strings.size(); ++i) {
        AppendFormat(out, "%4x %s\n", static_cast<unsigned>(i), tables.strings[i].c_str());
    }
    out += "\nLabel table\n";
    for (std::size_t i = 0; i < tables.labels.size(); ++i) {
        AppendLabel(out, i, tables.labels[i]);
    }
    return out;
}

bool WriteDebugListing(const CompileTables& tables, const std::filesystem::path& path) {
    // A fresh file rather than an emptied one: emptying a file that holds data makes the file
    // system flush it to disk (ext4 guards truncate-and-rewrite), which costs milliseconds on
    // every compile. The listing that results is the same.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() ==
        std::filesystem::file_type::regular) {
        std::filesystem::remove(path, error);
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w+"),
                                                               &std::fclose);
    if (!file) {
        return false;
    }
    const std::string listing = FormatDebugListing(tables);
    return std::fwrite(listing.data(), 1, listing.size(), file.get()) == listing.size();
}

} // namespace lk::script
