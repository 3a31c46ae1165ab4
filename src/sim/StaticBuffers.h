// The static buffers a script lays out in the board's file memory with bufcfg, each with a fill
// and a cursor. The interpreter's buffer commands use it; failures throw ScriptFault.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lk::sim {

class StaticBuffers {
public:
    StaticBuffers();

    // No buffers: the state at each script start.
    void Reset();
    // `count` buffers of `size` words each; all empty and closed.
    void Configure(std::uint32_t size, std::uint32_t count);
    // Opens for reading from the first value; returns how many values it holds.
    std::uint16_t OpenRead(std::uint32_t buffer);
    // Opens for writing and empties it; returns its size in words.
    std::uint16_t OpenWrite(std::uint32_t buffer);
    std::uint16_t Read(std::uint32_t buffer);
    void Write(std::uint32_t buffer, std::uint16_t value);
    // The values a buffer holds.
    std::span<const std::uint16_t> Contents(std::uint32_t buffer) const;
    // Replaces a buffer's contents with what `fill` writes into the span it gets (the whole
    // buffer) and returns the count of; the buffer is left closed.
    template <typename Fill> void Refill(std::uint32_t buffer, Fill fill) {
        Slot& slot = Find(buffer);
        slot.mode = Mode::Closed;
        slot.length = static_cast<std::uint32_t>(fill(Words(buffer)));
    }

private:
    enum class Mode { Closed, Reading, Writing };
    struct Slot {
        std::uint32_t length = 0;
        std::uint32_t cursor = 0;
        Mode mode = Mode::Closed;
    };
    Slot& Find(std::uint32_t buffer);
    const Slot& Find(std::uint32_t buffer) const;
    std::span<std::uint16_t> Words(std::uint32_t buffer);

    std::vector<std::uint16_t> memory_;
    std::vector<Slot> slots_;
    std::uint32_t size_ = 0;
};

} // namespace lk::sim
