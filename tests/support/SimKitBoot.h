// Opens the simulated kit that LK3100_SIM describes and boots its firmware, as the program's
// start-up does. Tests that run the stack above the board share it.
#pragma once

#include "board/CLK3100Brd.h"
#include "link/D2xx.h"
#include "sim/Kit.h"

#include <memory>

namespace lk::test {

// Fails the calling test (gtest assertions) when the kit does not come up.
void OpenAndBootSimKit(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit);
// The same through the given provider's table.
void OpenAndBootSimKit(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit,
                       const DriverTable& driver);

} // namespace lk::test
