// One script compile and its tables: open a script file, compile it, walk its errors and its
// image, and look up strings and source lines while it runs. The process-wide compiler
// operations (ScriptCompilerApi.h) drive one instance; tests drive their own.
#pragma once

#include "script/CompileErrors.h"
#include "script/CompileTables.h"
#include "script/DebugListing.h"
#include "script/ScriptImage.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace lk::script {

class ScriptCompiler {
public:
    ScriptCompiler() = default;
    // The error walk points into the tables: the compiler stays where it was made.
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;

    // Opens the script file and clears the tables; false when a script is already open or the
    // file cannot be read.
    bool Open(const std::filesystem::path& path);

    // Parses the open file, runs the passes and writes the debug listing (see
    // SetListingPath). Does nothing when no script is open.
    void Compile();
    // Where Compile writes the debug listing: "debug_file.txt" in the current directory
    // unless set; an empty path writes none.
    void SetListingPath(std::filesystem::path path) { listingPath_ = std::move(path); }
    const std::filesystem::path& ListingPath() const { return listingPath_; }

    // The next compile error message; with reset, rewinds and returns none.
    std::optional<std::string> NextCompileError(bool reset);

    // Drops the tables and closes the file; afterwards every string counts as missing.
    void Release();

    bool IsOpen() const { return file_.is_open(); }
    bool HasTables() const { return hasTables_; }
    const CompileTables& Tables() const { return tables_; }

    // Source line of a command index, 0 when there are no tables or the index is outside them.
    int CommandLine(std::size_t index) const;

    // Text of a string-table entry; none when it does not exist.
    std::optional<std::string> ScriptString(std::size_t index) const;

    // With reset: rewinds and returns false. Otherwise fills the next command's words and
    // returns true, or returns false after the last command.
    bool NextCommandImage(bool reset, CommandImage& image);

    // With reset: rewinds and returns false. Otherwise fills the next initial value and returns
    // true, or returns false when none is left.
    bool NextInitialValue(bool reset, InitialValue& value);

private:
    std::ifstream file_;
    bool hasTables_ = false;
    CompileTables tables_;
    CompileErrorWalk errors_;
    std::size_t commandCursor_ = 0;
    std::size_t labelCursor_ = 0;
    std::filesystem::path listingPath_ = kDebugListingFileName;
};

} // namespace lk::script
