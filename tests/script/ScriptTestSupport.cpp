#include "ScriptTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lk::script::test {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("lk-script-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
}

std::string ReadFile(const std::filesystem::path& path) {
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
    while (auto error = compiler.NextCompileError(false)) {
        errors.push_back(std::move(*error));
    }
    return errors;
}

std::vector<CommandImage> AllCommandImages(ScriptCompiler& compiler) {
    std::vector<CommandImage> images;
    CommandImage image;
    compiler.NextCommandImage(true, image);
    while (compiler.NextCommandImage(false, image)) {
        images.push_back(image);
    }
    return images;
}

std::vector<InitialValue> AllInitialValues(ScriptCompiler& compiler) {
    std::vector<InitialValue> values;
    InitialValue value;
    compiler.NextInitialValue(true, value);
    while (compiler.NextInitialValue(false, value)) {
        values.push_back(value);
    }
    return values;
}

} // namespace lk::script::test
