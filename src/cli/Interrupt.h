// Ctrl+C for lk3100: the first one asks the work under way to stop in good order (a running
// script is aborted on the board and its files closed); a second one ends the program at once.
#pragma once

namespace lk::cli {

inline constexpr int kInterruptedExitStatus = 130;

void InstallInterruptHandler();
// True once Ctrl+C (SIGINT) or SIGTERM has arrived.
bool Interrupted();

} // namespace lk::cli
