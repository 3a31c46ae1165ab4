/*
 * Keeps one scratch folder per process, named by the process id, so the files fuzz targets write
 * land there and are removed at exit. The remaining helpers turn raw input into views of text.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace lk::fuzz {

namespace {

void RemoveScratchFolder() {
    // The error_code overload keeps a failure during exit from throwing.
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

} // namespace

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("lk-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit(RemoveScratchFolder);
        return path;
    }();
    return folder;
}

std::filesystem::path WriteScratchFile(const std::string& name, const std::uint8_t* data,
                                       std::size_t size) {
    std::filesystem::path path = ScratchFolder() / name;
    // Truncated, so a name reused by the next input holds only that input's bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::vector<std::string_view> SplitLines(std::string_view text, std::size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    // With count 3, "a\nb" gives "a", "b" and an empty third text, while "a\nb\nc\nd" keeps "c\nd"
    // whole as the third; count 0 gives no texts.
    parts.resize(count);
    return parts;
}

} // namespace lk::fuzz
