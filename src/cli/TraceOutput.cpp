/*
 * Turns trace entries into output and reads the trace from the board in pages. Each record pairs
 * an entry with its trace address and register name. Text and JSON write all three, CSV rebuilds
 * the names per register address, and VCD uses the entries alone. TraceFormats is the single table
 * behind both the format choices and FindTraceFormat. SaveTraceFile maps the result of saving the
 * whole trace onto command failures.
 */
#include "cli/TraceOutput.h"

#include "analysis/TraceExport.h"
#include "cli/Context.h"
#include "cli/Interrupt.h"
#include "script/TraceLog.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

namespace lk::cli {

namespace {

constexpr char kRegisterColumn[] = "Register";

// The viewer's eight cells of a record, then the register's name.
std::vector<std::string> Cells(const TraceRecord& record) {
    // TraceRowOf formats the entry as the trace viewer's row for that trace address.
    const script::TraceRow row = script::TraceRowOf(record.traceAddress, record.entry);
    std::vector<std::string> cells(row.begin(), row.end());
    cells.push_back(record.registerName);
    return cells;
}

std::vector<std::string> Headings() {
    std::vector<std::string> headings(script::kTraceColumns.begin(), script::kTraceColumns.end());
    headings.emplace_back(kRegisterColumn);
    return headings;
}

// Each column is as wide as its longest cell, heading included, and the columns are separated by
// at least two spaces.
void WriteText(std::ostream& out, const std::vector<TraceRecord>& records) {
    std::vector<std::vector<std::string>> table{Headings()};
    for (const TraceRecord& record : records) {
        table.push_back(Cells(record));
    }
    std::vector<std::size_t> widths(table.front().size(), 0);
    for (const auto& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : table) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // A 4-character cell in a column 9 wide is followed by 9 - 4 + 2 = 7 spaces.
                line.append(widths[i] - row[i].size() + 2, ' ');
            }
        }
        // The last cell gets no padding, but an empty register name leaves the previous cell's
        // padding at the line's end, so that padding is trimmed here.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << '\n';
    }
}

std::vector<TraceEntry> EntriesOf(const std::vector<TraceRecord>& records) {
    std::vector<TraceEntry> entries;
    entries.reserve(records.size());
    for (const TraceRecord& record : records) {
        entries.push_back(record.entry);
    }
    return entries;
}

// The trace viewer's export: the records are consecutive trace addresses, and each carries
// the name of its register address.
void WriteCsv(std::ostream& out, const std::vector<TraceRecord>& records) {
    // emplace keeps the first name seen for an address, and an address absent from the records
    // maps to an empty name.
    std::map<std::uint8_t, std::string> names;
    for (const TraceRecord& record : records) {
        names.emplace(record.entry.address, record.registerName);
    }
    const auto nameOf = [&names](std::uint8_t address) {
        const auto found = names.find(address);
        return found == names.end() ? std::string() : found->second;
    };
    // The CSV's trace addresses are counted from the first record's address, or from 0 when there
    // are no records.
    analysis::WriteTraceCsv(out, EntriesOf(records), nameOf,
                            records.empty() ? 0 : records.front().traceAddress);
}

void WriteJson(std::ostream& out, const std::vector<TraceRecord>& records) {
    nlohmann::json entries = nlohmann::json::array();
    for (const TraceRecord& record : records) {
        const TraceEntry& e = record.entry;
        entries.push_back({{"traceAddress", record.traceAddress},
                           {"timestampUs", e.timestampUs},
                           {"operation", e.isRead != 0 ? "Read" : "Write"},
                           {"device", e.device},
                           {"address", e.address},
                           {"bytesPerAccess", e.bytesPerAccess},
                           {"accessNumber", e.accessNumber},
                           {"accessCount", e.accessCount},
                           {"data", e.data},
                           {"register", record.registerName}});
    }
    // Indent -1 writes the whole array on one line, and the replace handler substitutes invalid
    // UTF-8 in a text instead of throwing.
    out << entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A value change dump of the accesses, for waveform viewers next to other captures.
void WriteVcd(std::ostream& out, const std::vector<TraceRecord>& records) {
    analysis::WriteTraceVcd(out, EntriesOf(records));
}

} // namespace

// The table is built once on first use, and its order is the order the format choices are listed
// in.
const std::vector<TraceFormat>& TraceFormats() {
    static const std::vector<TraceFormat> formats = {
        {"text", WriteText},
        {"csv", WriteCsv},
        {"json", WriteJson},
        {"vcd", WriteVcd},
    };
    return formats;
}

TraceWriter FindTraceFormat(const std::string& name) {
    for (const TraceFormat& format : TraceFormats()) {
        if (name == format.name) {
            return format.write;
        }
    }
    // An unknown name gives null, so a caller that has not validated the name must check the
    // result.
    return nullptr;
}

std::vector<TraceEntry> ReadTraceEntries(CLK3100Brd& board, std::uint32_t from,
                                         std::uint32_t count) {
    std::vector<TraceEntry> entries;
    const bool progress = Context::ProgressOnTerminal();
    std::uint32_t address = from;
    // The count is clamped to the trace's end, and a from past the end leaves nothing to read. For
    // example, from 10 with a larger count reads kTraceSize - 10 entries.
    std::uint32_t left = std::min(count, script::kTraceSize - std::min(from, script::kTraceSize));
    while (left > 0) {
        // Ctrl-C is checked before each page, so an interrupted read stops between pages with the
        // aborted exit status.
        if (Interrupted()) {
            throw CommandFailure(kExitAborted, "reading the trace was interrupted");
        }
        const auto asked =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(left, script::kTracePage));
        const std::size_t before = entries.size();
        // ReadTrace appends to entries, so the page's size is measured as the vector's growth.
        if (!board.ReadTrace(address, asked, entries)) {
            Context::CommunicationFailed();
        }
        const auto got = static_cast<std::uint32_t>(entries.size() - before);
        if (progress) {
            std::cerr << "\rReading the trace... " << entries.size() << " entries" << std::flush;
        }
        // A page shorter than asked means the trace ended, and no further read is made.
        if (got < asked) {
            break;
        }
        address += got;
        left -= got;
    }
    // Ends the progress line that the carriage returns kept rewriting.
    if (progress) {
        std::cerr << '\n';
    }
    return entries;
}

void SaveTraceFile(CLK3100Brd& board, const std::string& path) {
    // The save is stamped with the current time in UTC.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    switch (script::SaveTrace(board, path, utc)) {
    case script::TraceSaveResult::Saved:
        return;
    case script::TraceSaveResult::FileFailed:
        throw CommandFailure(kExitFileError, "Error - Unable to save results: " + path);
    case script::TraceSaveResult::LinkFailed:
        Context::CommunicationFailed();
    case script::TraceSaveResult::Cancelled: // only a progress callback stops a save
        throw CommandFailure(kExitAborted, "the trace save was stopped: " + path);
    }
}

} // namespace lk::cli
