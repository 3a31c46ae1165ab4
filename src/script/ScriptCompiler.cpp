/*
 * Owns one open script stream and the tables compiled from it. Open resets the tables and the
 * error walk. Compile reads at most kMaxScriptBytesRead bytes, splits and parses them, runs the
 * passes, and rebuilds the error walk over the new tables. The Next* methods walk commands and
 * initial values with their own cursors, which Open, Compile and Release all rewind. Release
 * closes the stream and empties the tables.
 */
#include "script/ScriptCompiler.h"

#include "script/CompilerPasses.h"
#include "script/DebugListing.h"
#include "script/ScriptLines.h"
#include "script/ScriptParser.h"

#include <algorithm>

namespace lk::script {

bool ScriptCompiler::Open(const std::filesystem::path& path) {
    if (file_.is_open()) {
        return false;
    }
    std::error_code error;
    // An error from the directory check leaves is_directory false, so a path that cannot be
    // examined is still tried by open.
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    file_.open(path, std::ios::binary);
    if (!file_.is_open()) {
        return false;
    }
    tables_ = CompileTables{};
    // The walk is rebuilt after every replacement of tables_, because it refers into them.
    errors_ = CompileErrorWalk(tables_);
    hasTables_ = true;
    commandCursor_ = 0;
    labelCursor_ = 0;
    return true;
}

void ScriptCompiler::Compile() {
    if (!file_.is_open()) {
        return;
    }
    // Clearing the end-of-file state left by an earlier Compile lets the seek and reads work when
    // the same file is compiled again.
    file_.clear();
    file_.seekg(0);
    std::string content;
    char block[65536];
    // Reading stops at kMaxScriptBytesRead, so the memory a huge file can take here is bounded by
    // that constant.
    while (content.size() < kMaxScriptBytesRead && file_) {
        const std::size_t wanted = std::min(sizeof block, kMaxScriptBytesRead - content.size());
        file_.read(block, static_cast<std::streamsize>(wanted));
        content.append(block, static_cast<std::size_t>(file_.gcount()));
    }
    tables_ = ParseScript(SplitScriptLines(content));
    AllocateData(tables_.labels);
    LowerIfBlocks(tables_.commands, tables_.labels);
    LowerWhileBlocks(tables_.commands);
    ResolveNames(tables_.commands, tables_.labels);
    // A listing that cannot be written is no reason to stop the compile.
    if (!listingPath_.empty()) {
        WriteDebugListing(tables_, listingPath_);
    }
    // The error walk is rebuilt here because ParseScript replaced the tables it referred into.
    errors_ = CompileErrorWalk(tables_);
    commandCursor_ = 0;
    labelCursor_ = 0;
}

std::optional<std::string> ScriptCompiler::NextCompileError(bool reset) {
    if (reset) {
        errors_.Rewind();
        return std::nullopt;
    }
    return errors_.Next();
}

void ScriptCompiler::Release() {
    if (file_.is_open()) {
        file_.close();
    }
    tables_ = CompileTables{};
    errors_ = CompileErrorWalk{};
    hasTables_ = false;
    commandCursor_ = 0;
    labelCursor_ = 0;
}

int ScriptCompiler::CommandLine(std::size_t index) const {
    if (!hasTables_ || index >= tables_.commands.size()) {
        return 0;
    }
    return tables_.commands[index].line;
}

std::optional<std::string> ScriptCompiler::ScriptString(std::size_t index) const {
    if (!hasTables_ || index >= tables_.strings.size()) {
        return std::nullopt;
    }
    return tables_.strings[index];
}

bool ScriptCompiler::NextCommandImage(bool reset, CommandImage& image) {
    if (reset) {
        commandCursor_ = 0;
        return false;
    }
    if (commandCursor_ >= tables_.commands.size()) {
        return false;
    }
    image = MakeCommandImage(tables_.commands[commandCursor_++]);
    return true;
}

bool ScriptCompiler::NextInitialValue(bool reset, InitialValue& value) {
    if (reset) {
        labelCursor_ = 0;
        return false;
    }
    while (labelCursor_ < tables_.labels.size()) {
        // Labels without an initial value to send are skipped, so one call may advance the cursor
        // over several labels.
        if (const auto found = InitialValueOf(tables_.labels[labelCursor_++])) {
            value = *found;
            return true;
        }
    }
    return false;
}

} // namespace lk::script
