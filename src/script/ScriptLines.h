// Cuts a script file's contents into the lines the compiler parses, applying the comment
// rules. Called by the script compiler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lk::script {

// Longest piece of a physical line read at once; a longer line arrives as several lines.
inline constexpr std::size_t kMaxLinePiece = 1023;

// The compiler reads at most this many lines (16 times what the board can run) and holds at
// most kMaxTableRecords labels or strings, so that no file can exhaust memory; a larger script
// is reported as too large.
inline constexpr std::size_t kMaxScriptLines = 65536;
inline constexpr std::size_t kMaxTableRecords = 2 * kMaxScriptLines;
// Enough of a file to fill kMaxScriptLines lines and show that there are more.
inline constexpr std::size_t kMaxScriptBytesRead = kMaxScriptLines * kMaxLinePiece + 1;

// One entry per line read (line numbers count every entry). Line ends are dropped, the first
// "//" becomes ";", a leading "#" or "/" becomes ";", and a NUL byte ends the line.
std::vector<std::string> SplitScriptLines(std::string_view content);

} // namespace lk::script
