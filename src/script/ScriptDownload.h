// Sends the compiled script in the process-wide compiler's tables to the board and starts it.
// Called by the script page's Run on the user-interface thread.
#pragma once

#include <cstddef>

namespace lk {
class CLK3100Brd;
}

namespace lk::script {

// The board's command table holds this many commands.
inline constexpr std::size_t kMaxScriptCommands = 4096;
inline constexpr char kScriptTooLarge[] = "Error Script too large";

enum class DownloadResult {
    Started,    // the script runs; the run thread may start
    TooLarge,   // nothing was sent
    LinkFailed, // a frame could not be written
};

// Count, first command, 50 ms, the other commands, the initial values, the closing stop,
// drain, start.
DownloadResult DownloadAndStart(CLK3100Brd& board);

} // namespace lk::script
