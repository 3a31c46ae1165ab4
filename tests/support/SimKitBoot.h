// Opens the simulated kit that LK3100_SIM describes and boots its firmware, as the program's
// start-up does. Tests that run the stack above the board share it.
#pragma once

#include "board/CLK3100Brd.h"
#include "sim/Kit.h"

#include <memory>

namespace lk::test {

// Fails the calling test (gtest assertions) when the kit does not come up.
void OpenAndBootSimKit(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit);

} // namespace lk::test
