// The process-wide script compiler: one set of tables shared by the script page, which compiles
// and downloads, and the run-time services, which look up strings and source lines.
// User-interface thread only; the run thread may read strings and lines while a script runs.
#pragma once

#include "script/ScriptCompiler.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lk::script {

// The instance behind the operations below.
ScriptCompiler& ProcessScriptCompiler();

bool OpenScript(const std::filesystem::path& path);
void CompileScript();
std::optional<std::string> NextCompileError(bool reset);
void ReleaseScript();
int CommandLine(std::size_t commandIndex);
std::optional<std::string> ScriptString(std::size_t stringIndex);
bool NextCommandImage(bool reset, CommandImage& image);
bool NextInitialValue(bool reset, InitialValue& value);

} // namespace lk::script
