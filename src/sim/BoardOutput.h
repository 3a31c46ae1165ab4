// How the board's code sends bytes towards the host. The kit implements it on the serial
// line, at the rate the board currently uses; the boot loader and the firmware call it.
#pragma once

#include <cstdint>
#include <span>

namespace lk::sim {

class BoardOutput {
public:
    virtual ~BoardOutput() = default;
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
};

} // namespace lk::sim
