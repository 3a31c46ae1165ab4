// Driver tables for tests that run the same kit through different providers: "sim" (built in)
// and "libftdi" (the provider over the stand-in libftdi, playing this program's simulated kit),
// and the start-up every provider is tested with.
#pragma once

#include "link/D2xx.h"

#include <string_view>

namespace lk {
class CLK3100Brd;
}

namespace lk::test {

// The stand-in libftdi the build makes.
inline constexpr char kStandInLibFtdi[] = LK_STANDIN_LIBFTDI;

// The table of the named provider; fails the test (empty table) when it cannot load.
DriverTable DriverNamed(std::string_view name);

// The board's sleep seam for a provider whose reader thread hands bytes over a moment after
// they arrive: a pause ends as soon as bytes are queued, at the latest after its length.
void SleepUntilBytesQueued(CLK3100Brd& board, unsigned ms);

// Opens the link, checks the board name, boots the firmware, goes to full speed and writes
// and reads back a register: the start-up every provider must carry (gtest assertions).
void StartKitAndExchangeARegister(CLK3100Brd& board, const char* boardName);

// A function the stand-in libftdi exports for tests (lk_standin_...), or null.
void* StandInLibFtdiFunction(const char* name);

} // namespace lk::test
