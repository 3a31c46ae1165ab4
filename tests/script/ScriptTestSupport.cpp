/*
 * Gives compiler tests a throwaway working directory and helpers that write a script to disk,
 * compile it and drain the compiler's iterators into vectors. CompileText writes "script.pes" into
 * the current directory, so a ScratchDirectory should be alive first for the script and the
 * listing to land there. Each drain first calls its iterator with true to rewind it, then calls it
 * with false until it reports nothing more, so repeated walks see the same items.
 */
#include "ScriptTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lk::script::test {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    // Two random_device draws make the folder name, which keeps concurrent test runs from sharing
    // a folder.
    path_ = std::filesystem::temp_directory_path() /
            ("lk-script-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

// The error_code overloads report failure through error instead of throwing, so a failed restore
// or removal cannot throw out of the destructor.
ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF bytes unchanged, which the error and listing comparisons rely on.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void CompileText(ScriptCompiler& compiler, std::string_view text) {
    // Releasing first lets one compiler compile several texts in turn, as the robustness tests do.
    compiler.Release();
    WriteFile("script.pes", text);
    if (!compiler.Open("script.pes")) {
        throw std::runtime_error("cannot open script.pes");
    }
    compiler.Compile();
}

std::vector<std::string> AllErrors(ScriptCompiler& compiler) {
    std::vector<std::string> errors;
    compiler.NextCompileError(true);
    // The loop ends at the first empty optional.
    while (auto error = compiler.NextCompileError(false)) {
        errors.push_back(std::move(*error));
    }
    return errors;
}

namespace {

// Rewinds one of the compiler's image iterators and collects all it yields.
template <typename Item>
std::vector<Item> WalkAll(ScriptCompiler& compiler, bool (ScriptCompiler::*next)(bool, Item&)) {
    std::vector<Item> items;
    // One item is reused for every call and copied into the vector each time the iterator yields.
    Item item;
    (compiler.*next)(true, item);
    while ((compiler.*next)(false, item)) {
        items.push_back(item);
    }
    return items;
}

} // namespace

std::vector<CommandImage> AllCommandImages(ScriptCompiler& compiler) {
    return WalkAll(compiler, &ScriptCompiler::NextCommandImage);
}

std::vector<InitialValue> AllInitialValues(ScriptCompiler& compiler) {
    return WalkAll(compiler, &ScriptCompiler::NextInitialValue);
}

} // namespace lk::script::test
