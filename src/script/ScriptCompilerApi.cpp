/*
 * Forwards each free function to one function-local static ScriptCompiler, so every caller in the
 * process shares the same open file, tables and walk cursors. The instance is built on first use
 * and is never copied, since its error walk refers into its own tables.
 */
#include "script/ScriptCompilerApi.h"

namespace lk::script {

ScriptCompiler& ProcessScriptCompiler() {
    static ScriptCompiler compiler;
    return compiler;
}

bool OpenScript(const std::filesystem::path& path) {
    return ProcessScriptCompiler().Open(path);
}

void CompileScript() {
    ProcessScriptCompiler().Compile();
}

std::optional<std::string> NextCompileError(bool reset) {
    return ProcessScriptCompiler().NextCompileError(reset);
}

void ReleaseScript() {
    ProcessScriptCompiler().Release();
}

int CommandLine(std::size_t commandIndex) {
    return ProcessScriptCompiler().CommandLine(commandIndex);
}

std::optional<std::string> ScriptString(std::size_t stringIndex) {
    return ProcessScriptCompiler().ScriptString(stringIndex);
}

bool NextCommandImage(bool reset, CommandImage& image) {
    return ProcessScriptCompiler().NextCommandImage(reset, image);
}

bool NextInitialValue(bool reset, InitialValue& value) {
    return ProcessScriptCompiler().NextInitialValue(reset, value);
}

} // namespace lk::script
