// The board's trace for the command line: read from the board with progress on a terminal,
// and written as text, CSV or JSON in the trace viewer's columns plus the register's name.
// Another format is one writer function and one line in the table of formats.
#pragma once

#include "board/CLK3100Brd.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace lk::cli {

struct TraceRecord {
    std::uint32_t traceAddress = 0; // 0 is the most recent access
    TraceEntry entry;
    std::string registerName; // empty when the address names no register
};

using TraceWriter = void (*)(std::ostream& out, const std::vector<TraceRecord>& records);

struct TraceFormat {
    const char* name;
    TraceWriter write;
};
const std::vector<TraceFormat>& TraceFormats();
// The writer of a format name; null when there is none.
TraceWriter FindTraceFormat(const std::string& name);

// Up to count entries from the trace address on; stops early where the trace ends. Throws
// the communication failure when a read fails.
std::vector<TraceEntry> ReadTraceEntries(CLK3100Brd& board, std::uint32_t from,
                                         std::uint32_t count);

// The whole trace as the trace viewer's Save writes it. Throws on a file or link failure.
void SaveTraceFile(CLK3100Brd& board, const std::string& path);

} // namespace lk::cli
