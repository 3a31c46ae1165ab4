// The board's trace on a time axis and in the formats other tools read: CSV with every column
// of the trace viewer plus the register name, and a value change dump (VCD) for waveform and
// logic-analyser viewers. Used by the trace viewer and the command line.
#pragma once

#include "board/CLK3100Brd.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace lk::analysis {

// One access in recording order: the trace lists the newest first.
struct TimedAccess {
    std::uint32_t traceAddress = 0; // its position in the trace (0: the newest)
    std::uint64_t timeUs = 0;       // timestamp carried past each wrap of the 32-bit counter
    TraceEntry entry;
};

// The accesses oldest first, with timestamps that never go backwards.
std::vector<TimedAccess> TraceTimeline(std::span<const TraceEntry> newestFirst);

// The register name of an address (empty where unknown).
using RegisterNamer = std::function<std::string(std::uint8_t address)>;

// A heading line, then one line per entry in trace order with the viewer's cells and the name.
// The entries were read from firstTraceAddress on (0: the whole trace, newest first).
void WriteTraceCsv(std::ostream& out, std::span<const TraceEntry> newestFirst,
                   const RegisterNamer& names, std::uint32_t firstTraceAddress = 0);

// Signals `access` (1 while an access happens), `read` (1 read, 0 write), `device`, `address`
// and `data` under scope `qwire`, timescale 1 ns. Each access raises `access` at its timestamp
// (accesses that share a microsecond are kept 2 ns apart, in recording order) for 500 ns or half
// the gap to the next access, whichever is shorter.
void WriteTraceVcd(std::ostream& out, std::span<const TraceEntry> newestFirst);

} // namespace lk::analysis
