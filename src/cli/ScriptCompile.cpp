/*
 * Compiles one script file with the process's compiler, turns each compile message into an editor
 * line, counts the compiled commands and writes the debug listing only when a path is given. The
 * script is released before any listing failure is thrown.
 */
#include "cli/ScriptCompile.h"

#include "cli/Context.h"
#include "script/DebugListing.h"
#include "script/ScriptCompilerApi.h"

#include <regex>

namespace lk::cli {

std::string EditorErrorLine(const std::string& script, std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    static const std::regex kLinePrefix(R"(^Line (\d+): )");
    std::smatch match;
    if (std::regex_search(message, match, kLinePrefix)) {
        return script + ":" + match[1].str() + ": " + match.suffix().str();
    }
    return script + ": " + message;
}

CompileReport CompileScriptFile(const std::string& script, const std::string& listing) {
    script::ScriptCompiler& compiler = script::ProcessScriptCompiler();
    compiler.SetListingPath({});
    if (!script::OpenScript(script)) {
        throw CommandFailure(kExitFileError, "Error - Unable to open file: " + script);
    }
    script::CompileScript();
    CompileReport report;
    // The call with true comes before the loop, and each call with false then yields one message
    // until none is left.
    script::NextCompileError(true);
    while (auto error = script::NextCompileError(false)) {
        report.errors.push_back(EditorErrorLine(script, std::move(*error)));
    }
    report.commands = compiler.Tables().commands.size();
    // The listing reads the compiler's tables, so it is written before ReleaseScript. Its failure
    // is thrown only afterwards, so the script is released either way.
    const bool listed = listing.empty() || script::WriteDebugListing(compiler.Tables(), listing);
    script::ReleaseScript();
    if (!listed) {
        throw CommandFailure(kExitFileError, "cannot write the listing " + listing);
    }
    return report;
}

} // namespace lk::cli
