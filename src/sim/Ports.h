// The board's two 16-bit I/O ports: direction (bit 0 = output) and output words. The firmware
// sets them; the board watches them for falling edges on the devices' reset lines.
#pragma once

#include <array>
#include <cstdint>

namespace lk::sim {

class Ports {
public:
    static constexpr int kCount = 2; // ports 1 and 2

    // Both return false for a port other than 1 or 2, which is ignored.
    bool SetDirection(int port, std::uint16_t word);
    // Sets the output word; `falling` gets the output-configured bits that went from 1 to 0.
    bool SetOutput(int port, std::uint16_t word, std::uint16_t& falling);
    std::uint16_t Direction(int port) const;
    std::uint16_t Output(int port) const;
    // The pins as read: outputs read back what they drive, inputs float high.
    std::uint16_t Input(int port) const;
    void Reset();

private:
    struct Port {
        std::uint16_t direction = 0xFFFF; // all inputs after reset
        std::uint16_t output = 0;
    };
    static bool Valid(int port);

    std::array<Port, kCount> ports_{};
};

} // namespace lk::sim
