// Cuts a script file's contents into the lines the compiler parses, applying the comment
// rules. Called by the script compiler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lk::script {

// Longest piece of a physical line read at once; a longer line arrives as several lines.
inline constexpr std::size_t kMaxLinePiece = 1023;

// One entry per line read (line numbers count every entry). Line ends are dropped, the first
// "//" becomes ";", a leading "#" or "/" becomes ";", and a NUL byte ends the line.
std::vector<std::string> SplitScriptLines(std::string_view content);

} // namespace lk::script
