// The board's trace of the Q-Wire accesses a script makes: a ring of the newest entries, entry
// 0 the most recent. The script runner records into it and answers the host's trace reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk::sim {

struct TraceEntry {
    std::uint8_t device = 0;
    std::uint8_t isRead = 0;
    std::uint8_t address = 0;
    std::uint16_t data = 0;
    std::uint8_t bytesPerAccess = 0;
    std::uint8_t accessCount = 0;
    std::uint8_t accessNumber = 0;
    std::uint32_t timestampUs = 0;
};

// Bytes of one entry on the wire.
inline constexpr std::size_t kTraceEntryWireBytes = 12;

class ScriptTrace {
public:
    explicit ScriptTrace(std::size_t capacity);

    void Clear();
    // Keeps the newest `capacity` entries; the memory is taken on the first record only.
    void Record(const TraceEntry& entry);
    std::size_t Size() const;
    // Entry `age` back from the newest (0 the newest); age must be below Size().
    const TraceEntry& At(std::size_t age) const;
    // Appends the entry in wire order, numbers most significant byte first.
    static void AppendWire(const TraceEntry& entry, std::vector<std::uint8_t>& out);

private:
    std::size_t capacity_;
    std::vector<TraceEntry> ring_;
    std::size_t next_ = 0; // slot of the next record
    std::size_t size_ = 0;
};

} // namespace lk::sim
