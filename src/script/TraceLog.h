// The board's trace of Q-Wire accesses as the trace viewer shows and saves it: pages of 2048
// entries, the start-address rules, the rows of the list and the lines of the trace file.
// The trace dialog binds its controls to these; no Qt here.
#pragma once

#include "board/CLK3100Brd.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::script {

inline constexpr std::uint32_t kTraceSize = 0x20000;
inline constexpr std::uint16_t kTracePage = 2048;

inline constexpr std::array<std::string_view, 8> kTraceColumns = {
    "Trace Address", "Timestamp (us)",   "Q-WIRE", "Device",
    "Address",       "Bytes per Access", "Access", "Data"};
inline constexpr std::array<int, 8> kTraceColumnWidths = {85, 85, 75, 50, 50, 100, 75, 60};

using TraceRow = std::array<std::string, 8>;

// The cells of one entry read from trace address `address`.
TraceRow TraceRowOf(std::uint32_t address, const TraceEntry& e);

// The rows of a page read from start: one per entry, then a "NO DATA" row when the board
// had fewer than a page's worth.
std::vector<TraceRow> TracePageRows(std::uint32_t start, const std::vector<TraceEntry>& entries);

// The start address typed into the viewer: upper-case hexadecimal up to 0x1FFFF. On refusal
// message holds the error box text.
std::optional<std::uint32_t> ParseTraceAddress(std::string_view text, std::string& message);

// ">>" (forward) and "<<": one page on, wrapping round the trace.
std::uint32_t StepTraceAddress(std::uint32_t start, bool forward);

// "%05X", as the start-address edit shows an address.
std::string TraceAddressText(std::uint32_t address);

// Called after each page with the number of entries read or written so far; false stops the
// read or save.
using TraceSaveProgress = std::function<bool(std::uint32_t entriesDone)>;

// The last line of a trace file whose reading broke off, with the first trace address missing.
inline constexpr char kTraceIncomplete[] =
    "INCOMPLETE: the trace could not be read from trace address 0x%05X on\n";

enum class TraceReadResult { Read, LinkFailed, Cancelled };

// Every entry the board holds, newest first, read a page at a time.
TraceReadResult ReadWholeTrace(CLK3100Brd& board, std::vector<TraceEntry>& entries,
                               const TraceSaveProgress& progress = {});

enum class TraceSaveResult { Saved, FileFailed, LinkFailed, Cancelled };

// Writes the header and every entry of the whole trace, reading it a page at a time. A save
// stopped by progress removes its unfinished file. When the link fails part-way, the file ends
// with the entries read so far and kTraceIncomplete.
TraceSaveResult SaveTrace(CLK3100Brd& board, const std::string& path, const std::tm& utcNow,
                          const TraceSaveProgress& progress = {});

} // namespace lk::script
