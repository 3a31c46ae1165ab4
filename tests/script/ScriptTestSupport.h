// Helpers for the compiler tests: a scratch directory that is the current directory while a
// test runs (the compiler writes its listing there), and compiling a script given as text.
#pragma once

#include "script/ScriptCompiler.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::script::test {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

// Writes the text to a file in the current directory, opens and compiles it.
void CompileText(ScriptCompiler& compiler, std::string_view text);

std::vector<std::string> AllErrors(ScriptCompiler& compiler);
std::vector<CommandImage> AllCommandImages(ScriptCompiler& compiler);
std::vector<InitialValue> AllInitialValues(ScriptCompiler& compiler);

} // namespace lk::script::test
