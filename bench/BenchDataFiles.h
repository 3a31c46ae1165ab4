// Shared by the data viewer's benchmark programs: a large data file to read and plot.
#pragma once

#include <cstddef>
#include <string>

namespace lk::bench {

// A 16-bit binary data file of `count` values of a slow sine, in the temporary folder under a
// name of this program run; written on the first call, the same file after. The caller
// removes it.
std::string SineBinaryFile(const std::string& prefix, std::size_t count);

} // namespace lk::bench
