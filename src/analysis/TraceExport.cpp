/*
 * Turns the board's newest-first trace into an oldest-first timeline with unwrapped timestamps,
 * and writes it as CSV or as a value change dump. WriteTraceVcd relies on TraceTimeline for order
 * and time. It then spaces the accesses apart and gives each entry one pulse on the access signal,
 * writing the other signals only when they change.
 */
#include "analysis/TraceExport.h"

#include "script/TraceLog.h"
#include "text/Csv.h"

#include <algorithm>
#include <optional>

namespace lk::analysis {

namespace {

// Gives the most significant bit first with no leading zeros; for example, 6 becomes "110". Zero
// is handled first because the loop would otherwise produce an empty string.
std::string Binary(std::uint32_t value) {
    if (value == 0) {
        return "0";
    }
    std::string bits;
    for (; value != 0; value >>= 1) {
        bits.insert(bits.begin(), (value & 1) != 0 ? '1' : '0');
    }
    return bits;
}

constexpr std::uint64_t kPulseNs = 500;
constexpr std::uint64_t kSameTimeGapNs = 2;

// id is the short identifier code the dump uses in value changes, and width is in bits.
struct VcdSignal {
    const char* id;
    int width;
    const char* name;
};
constexpr VcdSignal kAccess{"!", 1, "access"};
constexpr VcdSignal kRead{"\"", 1, "read"};
constexpr VcdSignal kDevice{"#", 8, "device"};
constexpr VcdSignal kAddress{"$", 8, "address"};
constexpr VcdSignal kData{"%", 16, "data"};

void Change(std::ostream& out, const VcdSignal& signal, std::uint32_t value) {
    if (signal.width == 1) {
        // A one-bit change is the value directly followed by the id, such as "1!". A vector is
        // written as "b", the bits, a space and the id.
        out << value << signal.id << '\n';
    } else {
        out << 'b' << Binary(value) << ' ' << signal.id << '\n';
    }
}

} // namespace

std::vector<TimedAccess> TraceTimeline(std::span<const TraceEntry> newestFirst) {
    std::vector<TimedAccess> accesses;
    accesses.reserve(newestFirst.size());
    std::uint64_t wraps = 0;
    std::optional<std::uint32_t> previous;
    // Walks from the last index, which is the oldest entry, towards the newest. The k-- > 0 form
    // also handles an empty span with an unsigned index.
    for (std::size_t k = newestFirst.size(); k-- > 0;) {
        const TraceEntry& e = newestFirst[k];
        // A timestamp below the previous one counts as one wrap of the 32-bit microsecond counter.
        // Example: 0xFFFFFFF0 followed by 0x10 becomes 2^32 + 16.
        if (previous && e.timestampUs < *previous) {
            wraps += std::uint64_t{1} << 32;
        }
        previous = e.timestampUs;
        accesses.push_back({static_cast<std::uint32_t>(k), wraps + e.timestampUs, e});
    }
    return accesses;
}

void WriteTraceCsv(std::ostream& out, std::span<const TraceEntry> newestFirst,
                   const RegisterNamer& names, std::uint32_t firstTraceAddress) {
    for (const auto column : script::kTraceColumns) {
        out << column << ',';
    }
    out << "Register\n";
    for (std::size_t k = 0; k < newestFirst.size(); ++k) {
        const TraceEntry& e = newestFirst[k];
        for (const std::string& cell :
             script::TraceRowOf(firstTraceAddress + static_cast<std::uint32_t>(k), e)) {
            out << text::CsvField(cell) << ',';
        }
        // An empty namer leaves the Register cell blank.
        out << text::CsvField(names ? names(e.address) : std::string()) << '\n';
    }
}

void WriteTraceVcd(std::ostream& out, std::span<const TraceEntry> newestFirst) {
    out << "$version LS5520KT Q-Wire trace $end\n"
           "$timescale 1 ns $end\n"
           "$scope module qwire $end\n";
    for (const VcdSignal* s : {&kAccess, &kRead, &kDevice, &kAddress, &kData}) {
        out << "$var wire " << s->width << ' ' << s->id << ' ' << s->name << " $end\n";
    }
    out << "$upscope $end\n$enddefinitions $end\n";

    const std::vector<TimedAccess> accesses = TraceTimeline(newestFirst);
    std::vector<std::uint64_t> times(accesses.size());
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        // Microseconds become nanoseconds. Example: three accesses stamped 5 µs land at 5000, 5002
        // and 5004 ns, and a first access stamped 0 moves to 1 ns.
        const std::uint64_t stamp = accesses[i].timeUs * 1000;
        // Time 0 holds the initial values, so the first access comes after it.
        times[i] = i == 0 ? std::max<std::uint64_t>(stamp, 1)
                          : std::max(stamp, times[i - 1] + kSameTimeGapNs);
    }
    // At time 0, access starts low and the other signals start unknown (x), so the first access
    // writes every one of them.
    out << "#0\n$dumpvars\n0" << kAccess.id << "\nx" << kRead.id << "\nbx " << kDevice.id << "\nbx "
        << kAddress.id << "\nbx " << kData.id << "\n$end\n";
    std::optional<TraceEntry> last;
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        const TraceEntry& e = accesses[i].entry;
        const std::uint64_t start = times[i];
        out << '#' << start << '\n';
        if (!last || last->isRead != e.isRead) {
            Change(out, kRead, e.isRead != 0 ? 1 : 0);
        }
        if (!last || last->device != e.device) {
            Change(out, kDevice, e.device);
        }
        if (!last || last->address != e.address) {
            Change(out, kAddress, e.address);
        }
        if (!last || last->data != e.data) {
            Change(out, kData, e.data);
        }
        Change(out, kAccess, 1);
        // The last access has no successor; a gap of twice the pulse width gives it the full 500
        // ns. Example: a 2 ns gap drops access after 1 ns, so it falls before the next access
        // raises it.
        const std::uint64_t gap = i + 1 < accesses.size() ? times[i + 1] - start : 2 * kPulseNs;
        out << '#' << start + std::min(kPulseNs, gap / 2) << '\n';
        Change(out, kAccess, 0);
        last = e;
    }
}

} // namespace lk::analysis
