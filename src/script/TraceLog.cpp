/*
 * Turns the board's trace of Q-Wire accesses into rows for the viewer and into a text file, and
 * parses and steps the viewer's start address. TraceRowOf formats one entry as eight cells in
 * column order, and TracePageRows adds a closing "NO DATA" row when a page comes back short.
 * WalkTracePages is the one reading loop: it asks board.ReadTrace for a page at a time, starting
 * at trace address 0, and hands each page to a visitor. ReadWholeTrace and SaveTrace are its two
 * visitors: one gathers the entries in memory, the other prints them. After each page, both pass a
 * running count to the optional progress callback, which can stop the walk.
 */
#include "script/TraceLog.h"

#include "script/FormatText.h"

#include <cstdio>
#include <memory>

namespace lk::script {

// The first cell is the trace address the entry was read from, not the entry's own register
// address. For example, trace address 0x1A gives "0x0001A", and the timestamp is zero-padded to
// ten digits.
TraceRow TraceRowOf(std::uint32_t address, const TraceEntry& e) {
    return {FormatText("0x%05X", address),
            FormatText("%010u", e.timestampUs),
            e.isRead != 0 ? "Read" : "Write",
            FormatText("%d", e.device),
            FormatText("0x%02X", e.address),
            FormatText("%d", e.bytesPerAccess),
            FormatText("%d of %d", e.accessNumber, e.accessCount),
            FormatText("0x%04X", e.data)};
}

std::vector<TraceRow> TracePageRows(std::uint32_t start, const std::vector<TraceEntry>& entries) {
    std::vector<TraceRow> rows;
    // One slot more than the entries, for a possible "NO DATA" row.
    rows.reserve(entries.size() + 1);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        rows.push_back(TraceRowOf(static_cast<std::uint32_t>(start + k), entries[k]));
    }
    // A short page means the board holds nothing further. The marker takes the first address past
    // the entries, with its other seven cells left empty: start 0x800 with 100 entries gives
    // "0x00864". A full page of 2048 gets no marker.
    if (entries.size() < kTracePage) {
        TraceRow noData;
        noData[0] = FormatText("0x%05X", static_cast<unsigned>(start + entries.size()));
        noData[1] = "NO DATA";
        rows.push_back(std::move(noData));
    }
    return rows;
}

// Only the characters '0'-'9' and 'A'-'F' are accepted, so lower-case digits are refused. Empty
// text parses as 0.
std::optional<std::uint32_t> ParseTraceAddress(std::string_view text, std::string& message) {
    std::uint64_t address = 0;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'A' && c <= 'F')) {
            message = "Error - Register address must be hexadecimal";
            return std::nullopt;
        }
        // The value is kept in 64 bits and the loop stops as soon as it reaches kTraceSize, so
        // long text cannot overflow. Any characters after that point are not checked, so the range
        // error wins over a later bad character. For example, "30000" becomes 0x30000 and is
        // refused with "0x00000 to 0x1FFFF".
        address = address * 16 + static_cast<unsigned>(digit ? c - '0' : c - 'A' + 10);
        if (address >= kTraceSize) {
            break;
        }
    }
    if (address >= kTraceSize) {
        message =
            FormatText("Error - Trace start address must be 0x00000 to 0x%05X", kTraceSize - 1);
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(address);
}

std::uint32_t StepTraceAddress(std::uint32_t start, bool forward) {
    // Stepping back adds kTraceSize - kTracePage instead of subtracting, so the unsigned sum never
    // goes below zero. Back from 0 gives 0x1F800, and forward from 0x1F800 gives 0x20000 % 0x20000
    // = 0. A start that is not page-aligned keeps its offset: forward from 0x1FF00 gives 0x700.
    return (start + (forward ? kTracePage : kTraceSize - kTracePage)) % kTraceSize;
}

std::string TraceAddressText(std::uint32_t address) {
    // There is no "0x" prefix, and the digits are upper case, so ParseTraceAddress accepts the
    // text back as it is.
    return FormatText("%05X", address);
}

namespace {

enum class TraceWalk { Done, LinkFailed, Stopped };

struct TraceWalkEnd {
    TraceWalk outcome = TraceWalk::Done;
    std::uint32_t reached = 0; // the first trace address not visited
};

// Reads the trace a page at a time, newest first, until a short page or the end of the trace,
// handing each page with its start address to visit; visit returning false stops the walk.
// When a reply breaks off, the entries that came before it are still visited.
template <class Visit> TraceWalkEnd WalkTracePages(CLK3100Brd& board, Visit&& visit) {
    std::vector<TraceEntry> entries;
    // The walk always starts at trace address 0 and reads at most 0x20000 / 2048 = 64 pages.
    std::uint32_t address = 0;
    do {
        entries.clear();
        const bool read = board.ReadTrace(address, kTracePage, entries);
        const bool goOn = visit(address, entries);
        const auto reached = address + static_cast<std::uint32_t>(entries.size());
        // A failed read is reported before the visitor's stop, so LinkFailed wins when both happen
        // on the same page.
        if (!read) {
            return {TraceWalk::LinkFailed, reached};
        }
        if (!goOn) {
            return {TraceWalk::Stopped, reached};
        }
        address += kTracePage;
        // A full trace ends with its last page; the board has nothing past it.
    } while (entries.size() == kTracePage && address < kTraceSize);
    return {TraceWalk::Done, address};
}

} // namespace

// The entries are cleared first and then appended in read order. After a link failure or a cancel,
// they still hold every page gathered before the walk ended.
TraceReadResult ReadWholeTrace(CLK3100Brd& board, std::vector<TraceEntry>& entries,
                               const TraceSaveProgress& progress) {
    entries.clear();
    switch (WalkTracePages(board, [&](std::uint32_t, const std::vector<TraceEntry>& page) {
                entries.insert(entries.end(), page.begin(), page.end());
                // An empty progress never stops the read.
                return !progress || progress(static_cast<std::uint32_t>(entries.size()));
            }).outcome) {
    case TraceWalk::Done:
        return TraceReadResult::Read;
    case TraceWalk::LinkFailed:
        return TraceReadResult::LinkFailed;
    // A stop asked for by progress falls through to Cancelled.
    case TraceWalk::Stopped:
        break;
    }
    return TraceReadResult::Cancelled;
}

TraceSaveResult SaveTrace(CLK3100Brd& board, const std::string& path, const std::tm& utcNow,
                          const TraceSaveProgress& progress) {
    // The file is opened with "w", so an existing file is truncated. The unique_ptr closes it on
    // every early return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"),
                                                         std::fclose);
    if (!file) {
        return TraceSaveResult::FileFailed;
    }
    std::FILE* out = file.get();
    std::fprintf(out, "Note: Ordered from last Q-WIRE access to first Q-WIRE access\n\n");
    std::fprintf(out, "Trace File: %s\n", path.c_str());
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900. The date is printed day
    // first.
    std::fprintf(out, "File created: %d/%d/%d - %02d:%02d:%02d\n\n", utcNow.tm_mday,
                 utcNow.tm_mon + 1, utcNow.tm_year + 1900, utcNow.tm_hour, utcNow.tm_min,
                 utcNow.tm_sec);
    const TraceWalkEnd walk =
        WalkTracePages(board, [&](std::uint32_t address, const std::vector<TraceEntry>& entries) {
            for (std::size_t k = 0; k < entries.size(); ++k) {
                const TraceEntry& e = entries[k];
                // address + k is each entry's own trace address within the page.
                std::fprintf(out,
                             "Trace Address 0x%05X Timestamp %010u Device %1d Operation %5s "
                             "Address 0x%02X Bytes per Access %1d Access %3d of %3d Data "
                             "0x%04X\n",
                             static_cast<unsigned>(address + k), e.timestampUs, e.device,
                             e.isRead != 0 ? "Read" : "Write", e.address, e.bytesPerAccess,
                             e.accessNumber, e.accessCount, e.data);
            }
            // Every page before the last is full and pages start at 0, so address plus this page's
            // size is the number of entries written so far. On the third page this is 0x1000 +
            // 2048 = 6144.
            return !progress || progress(address + static_cast<std::uint32_t>(entries.size()));
        });
    const bool linkFailed = walk.outcome == TraceWalk::LinkFailed;
    // walk.reached is the first address not written: a reply that breaks off after 100 entries of
    // the page at 0x800 gives 0x00864.
    if (linkFailed) {
        // The file must not pass for the whole trace.
        std::fprintf(out, kTraceIncomplete, static_cast<unsigned>(walk.reached));
    }
    if (walk.outcome == TraceWalk::Stopped) {
        // The file is closed before it is removed, and the caller gets Cancelled, not FileFailed.
        file.reset();
        std::remove(path.c_str());
        return TraceSaveResult::Cancelled;
    }
    // A write error may show only when the buffer is flushed by the close.
    const bool written = std::ferror(out) == 0;
    // release() hands the FILE to this fclose, so the unique_ptr does not close it a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (linkFailed) {
        // A link failure is reported even when the file's writes also failed.
        return TraceSaveResult::LinkFailed;
    }
    return closed && written ? TraceSaveResult::Saved : TraceSaveResult::FileFailed;
}

} // namespace lk::script
