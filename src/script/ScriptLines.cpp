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
        // A piece holds up to kMaxLinePiece characters as a text-mode read counts them: CR LF
        // is one line end, so a CR LF file splits its long lines where an LF file does.
        std::size_t length = 0;
        std::size_t counted = 0;
        while (pos + length < content.size() && counted < kMaxLinePiece) {
            const char c = content[pos + length++];
            ++counted;
            if (c == '\r' && pos + length < content.size() && content[pos + length] == '\n') {
                ++length;
                break;
            }
            if (c == '\n') {
                break;
            }
        }
        lines.push_back(PrepareLine(content.substr(pos, length)));
        pos += length;
    }
    return lines;
}

} // namespace lk::script
