// Shared by the benchmark programs: the host stack booted on the simulated kit with the line
// pacing off, made once per program.
#pragma once

#include "board/CLK3100Brd.h"

namespace lk::bench {

// Aborts the program when the kit cannot be booted.
CLK3100Brd& BootedSimBoard();

} // namespace lk::bench
