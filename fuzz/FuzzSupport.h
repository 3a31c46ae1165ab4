// What the fuzz targets share: a scratch folder of their own for the files a target writes,
// and the fuzz input cut into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lk::fuzz {

// A folder for this process, made on first use and emptied at exit.
const std::filesystem::path& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, const std::uint8_t* data,
                                       std::size_t size);

// The input as text.
std::string_view AsText(const std::uint8_t* data, std::size_t size);

// The input cut at each newline into at most `count` texts (the last takes the rest).
std::vector<std::string_view> SplitLines(std::string_view text, std::size_t count);

} // namespace lk::fuzz
