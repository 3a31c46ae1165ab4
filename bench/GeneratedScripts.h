// Large generated scripts for the compile benchmarks: a full 4096-command script (the board's
// limit) and a 16,384-line one, built of declarations, labels, if/elseif/else blocks, while
// loops and plain commands.
#pragma once

#include <string>

namespace lk::bench {

std::string Script4096Commands();
std::string Script16384Lines();

} // namespace lk::bench
