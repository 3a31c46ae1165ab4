#include "script/DebugListing.h"

#include "script/FormatText.h"

#include <cstdio>
#include <memory>

namespace lk::script {
namespace {

unsigned Low16(std::int32_t value) {
    return static_cast<unsigned>(value) & 0xFFFFu;
}

void AppendCommand(std::string& out, std::size_t index, const CommandRecord& command) {
    const auto& op = command.operands;
    AppendFormat(out,
                 "Line %5d Location %3x Command=%2x Param1=%2x %4x[%3x] Param2=%2x %4x[%3x] "
                 "Param3=%2x %4x[%3x] RefLabels=%s[%s],%s[%s],%s[%s]\n",
                 command.line, static_cast<unsigned>(index), command.opcode,
                 static_cast<unsigned>(op[0].kind) & 0xFFu, Low16(op[0].value), Low16(op[0].extra),
                 static_cast<unsigned>(op[1].kind) & 0xFFu, Low16(op[1].value), Low16(op[1].extra),
                 static_cast<unsigned>(op[2].kind) & 0xFFu, Low16(op[2].value), Low16(op[2].extra),
                 op[0].refName.c_str(), op[0].indexName.c_str(), op[1].refName.c_str(),
                 op[1].indexName.c_str(), op[2].refName.c_str(), op[2].indexName.c_str());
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
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w+"),
                                                               &std::fclose);
    if (!file) {
        return false;
    }
    const std::string listing = FormatDebugListing(tables);
    return std::fwrite(listing.data(), 1, listing.size(), file.get()) == listing.size();
}

} // namespace lk::script
