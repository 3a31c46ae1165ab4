// One data file reader on any file content: the file is opened for reading as a script's
// fopenr does, then every value is fetched in the blocks the board asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lk::fuzz {

// fileName's extension chooses the reader (".txt", ".bin", ".wav").
void ReadDataFile(const std::string& fileName, const std::uint8_t* data, std::size_t size);

} // namespace lk::fuzz
