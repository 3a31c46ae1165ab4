/*
 * Buffers share one word array of kFileBufferWords words; Configure splits it into `count` equal
 * slices of `size_` words, so buffer n starts at word n * size_. Each Slot keeps a fill length, a
 * read cursor and a mode. OpenRead and OpenWrite set the mode, and Read and Write check it. Every
 * access goes through Find, which throws for an index past the configured count. After Reset there
 * are no slots, so any access before Configure throws BufferSpecification.
 */
#include "sim/StaticBuffers.h"

#include "sim/BoardSizes.h"
#include "sim/ScriptCodes.h"

namespace lk::sim {

StaticBuffers::StaticBuffers() : memory_(kFileBufferWords, 0) {}

void StaticBuffers::Reset() {
    slots_.clear();
    size_ = 0;
}

void StaticBuffers::Configure(std::uint32_t size, std::uint32_t count) {
    if (size == 0 || count == 0) {
        throw ScriptFault{RunError::BufferSpecification};
    }
    // The product is taken in 64 bits so that a huge size and count cannot wrap to a small number
    // and pass the check. For example, size 100 with count 3 needs 300 words.
    if (std::uint64_t{size} * count > memory_.size()) {
        throw ScriptFault{RunError::BufferAllocation};
    }
    size_ = size;
    // assign replaces every slot, so reconfiguring drops earlier fills, cursors and modes. The
    // words in memory_ are not cleared.
    slots_.assign(count, Slot{});
}

StaticBuffers::Slot& StaticBuffers::Find(std::uint32_t buffer) {
    if (buffer >= slots_.size()) {
        throw ScriptFault{RunError::BufferSpecification};
    }
    return slots_[buffer];
}

const StaticBuffers::Slot& StaticBuffers::Find(std::uint32_t buffer) const {
    // The const lookup reuses the throwing one; Find only reads the slot list.
    return const_cast<StaticBuffers*>(this)->Find(buffer);
}

std::span<std::uint16_t> StaticBuffers::Words(std::uint32_t buffer) {
    // For example, buffer 2 with size_ 10 covers words 20 to 29. Every shown caller has passed the
    // index through Find first.
    return std::span<std::uint16_t>(memory_).subspan(std::size_t{buffer} * size_, size_);
}

std::uint16_t StaticBuffers::OpenRead(std::uint32_t buffer) {
    Slot& slot = Find(buffer);
    slot.mode = Mode::Reading;
    slot.cursor = 0;
    return SaturatedWord(slot.length);
}

std::uint16_t StaticBuffers::OpenWrite(std::uint32_t buffer) {
    Slot& slot = Find(buffer);
    slot.mode = Mode::Writing;
    // Opening for writing empties the buffer, so an OpenRead made before any Write reports 0
    // values.
    slot.length = 0;
    return SaturatedWord(size_);
}

std::uint16_t StaticBuffers::Read(std::uint32_t buffer) {
    Slot& slot = Find(buffer);
    if (slot.mode != Mode::Reading) {
        throw ScriptFault{RunError::BufferNotOpenForReading};
    }
    // The cursor stops at the fill: a buffer holding 3 values allows three Reads, and the fourth
    // throws.
    if (slot.cursor >= slot.length) {
        throw ScriptFault{RunError::BufferReadPastEnd};
    }
    return Words(buffer)[slot.cursor++];
}

void StaticBuffers::Write(std::uint32_t buffer, std::uint16_t value) {
    Slot& slot = Find(buffer);
    if (slot.mode != Mode::Writing) {
        throw ScriptFault{RunError::BufferNotOpenForWriting};
    }
    if (slot.length >= size_) {
        throw ScriptFault{RunError::BufferWritePastEnd};
    }
    // The fill length is also the write position, so values are appended in order.
    Words(buffer)[slot.length++] = value;
}

std::span<const std::uint16_t> StaticBuffers::Contents(std::uint32_t buffer) const {
    const Slot& slot = Find(buffer);
    // Only the filled part is returned, whatever the mode, and the read cursor is left unchanged.
    return std::span<const std::uint16_t>(memory_).subspan(std::size_t{buffer} * size_,
                                                           slot.length);
}

} // namespace lk::sim
