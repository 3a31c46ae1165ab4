/*
 * Keeps the newest trace entries in a fixed ring, overwriting the oldest once full, and writes
 * entries out in the byte order of the wire.
 */
#include "sim/ScriptTrace.h"

namespace lk::sim {

ScriptTrace::ScriptTrace(std::size_t capacity) : capacity_(capacity) {}

void ScriptTrace::Clear() {
    next_ = 0;
    size_ = 0;
}

void ScriptTrace::Record(const TraceEntry& entry) {
    if (ring_.empty()) {
        ring_.resize(capacity_);
    }
    ring_[next_] = entry;
    // size_ stops at the capacity while next_ keeps wrapping over the oldest slots.
    next_ = (next_ + 1) % capacity_;
    if (size_ < capacity_) {
        ++size_;
    }
}

std::size_t ScriptTrace::Size() const {
    return size_;
}

const TraceEntry& ScriptTrace::At(std::size_t age) const {
    // With capacity 4 and 6 records, next_ is 2, and age 0 maps to (2 + 4 - 1) % 4 = 1, where
    // record 6 went.
    return ring_[(next_ + capacity_ - 1 - age) % capacity_];
}

void ScriptTrace::AppendWire(const TraceEntry& entry, std::vector<std::uint8_t>& out) {
    const std::uint32_t t = entry.timestampUs;
    out.insert(out.end(),
               {entry.device, entry.isRead, entry.address,
                static_cast<std::uint8_t>(entry.data >> 8), static_cast<std::uint8_t>(entry.data),
                entry.bytesPerAccess, entry.accessCount, entry.accessNumber,
                static_cast<std::uint8_t>(t >> 24), static_cast<std::uint8_t>(t >> 16),
                static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)});
}

} // namespace lk::sim
