/*
 * Writes a file of 16-bit test values for the data viewer benchmarks and returns its path. The
 * file is written once per program run and per value count.
 */
#include "BenchDataFiles.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace lk::bench {

std::string SineBinaryFile(const std::string& prefix, std::size_t count) {
    const auto path =
        std::filesystem::temp_directory_path() /
        (prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(count) + ".bin");
    if (!std::filesystem::exists(path)) {
        std::vector<char> bytes(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            // Negative samples wrap to their two's-complement 16-bit form. Each value is stored
            // high byte first, so the file is 2 × count bytes.
            const auto v = static_cast<std::uint16_t>(
                std::lround(20000 * std::sin(static_cast<double>(i) * 0.001)));
            bytes[2 * i] = static_cast<char>(v >> 8);
            bytes[2 * i + 1] = static_cast<char>(v & 0xFF);
        }
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    }
    return path.string();
}

} // namespace lk::bench
