// Parses the lines of a script into command, label and string records: labels, keywords,
// declarations and operands. Called by the script compiler before its passes.
#pragma once

#include "script/CompileTables.h"

#include <string>
#include <vector>

namespace lk::script {

// Parses every line; line numbers are the 1-based positions in lines. Parsing stops with a
// "script too large" error past kMaxScriptLines lines or when a table is full.
CompileTables ParseScript(const std::vector<std::string>& lines);

} // namespace lk::script
