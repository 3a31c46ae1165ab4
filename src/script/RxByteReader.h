// Hands the run thread the board's bytes one at a time, emptying the driver's receive queue
// in reads of up to 256 bytes and watching how far the host has fallen behind.
#pragma once

#include <array>
#include <cstdint>

namespace lk {
class CUSB;
}

namespace lk::script {

// More than this many bytes waiting in the driver means the host cannot keep up.
inline constexpr std::uint32_t kMaxRxQueue = 0xBFFF;

class RxByteReader {
public:
    enum class Result { Byte, NoByte, ThreadError, MaxRxQueue };

    explicit RxByteReader(CUSB& link) : link_(link) {}

    Result Next(std::uint8_t& byte);
    // Forgets what is buffered, so one run's leftovers never reach the next.
    void Reset() { fill_ = position_ = 0; }

private:
    CUSB& link_;
    std::array<std::uint8_t, 256> buffer_{};
    std::uint32_t fill_ = 0;
    std::uint32_t position_ = 0;
};

} // namespace lk::script
