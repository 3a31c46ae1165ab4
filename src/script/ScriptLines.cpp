#include "script/ScriptLines.h"

namespace lk::script {
namespace {

std::string PrepareLine(std::string_view piece) {
    if (!piece.empty() && piece.back() == '\n') {
        piece.remove_suffix(1);
    }
    if (!piece.empty() && piece.back() == '\r') {
        piece.remove_suffix(1);
    }
    if (const auto nul = piece.find('\0'); nul != std::string_view::npos) {
        piece = piece.substr(0, nul);
    }
    std::string line(piece);
    // Also inside a quoted text: "a//b" displays as "a;b".
    if (const auto comment = line.find("//"); comment != std::string::npos) {
        line[comment] = ';';
        line.erase(comment + 1, 1);
    }
    if (!line.empty() && (line[0] == '#' || line[0] == '/')) {
        line[0] = ';';
    }
    return line;
}

} // namespace

std::vector<std::string> SplitScriptLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t length = 0;
        while (pos + length < content.size() && length < kMaxLinePiece) {
            if (content[pos + length++] == '\n') {
                break;
            }
        }
        lines.push_back(PrepareLine(content.substr(pos, length)));
        pos += length;
    }
    return lines;
}

} // namespace lk::script
