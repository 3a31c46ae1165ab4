// A compile of a script file for the command line: the compiler's errors in the form editors
// jump to ("SCRIPT:LINE: message"), and the debug listing only where one was asked for. The
// compile and run commands use it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lk::cli {

struct CompileReport {
    std::vector<std::string> errors; // "SCRIPT:LINE: message", in the compiler's order
    std::size_t commands = 0;
};

// The compiler's message "Line N: text" as "script:N: text", without its line end.
std::string EditorErrorLine(const std::string& script, std::string message);

// Compiles and releases the tables. Throws a file failure when the script or the listing
// cannot be read or written; listing empty: none is written.
CompileReport CompileScriptFile(const std::string& script, const std::string& listing);

} // namespace lk::cli
