// The target device on one Q-Wire header: its register file, read-back registers and PLL
// lock detector. The simulated board's firmware reads and writes it; tests inspect it.
#pragma once

#include "sim/Kit.h"

#include <array>
#include <cstdint>

namespace lk::sim {

// Bytes a plain access to a register moves: 2 for the 16-bit register and its read-back, else 1.
int RegisterWidth(std::uint8_t address);

class TargetDevice {
public:
    explicit TargetDevice(Variant variant);

    Variant variant() const;
    // A Q-Wire write of 1 or 2 bytes. Writing 0 to $10 restores the power-on values.
    void Write(std::uint8_t address, std::uint16_t value, int bytes);
    // A Q-Wire read of 1 or 2 bytes, with the read-back registers mapped in.
    std::uint16_t Read(std::uint8_t address, int bytes) const;
    void PowerOnReset();
    // The stored register, without read-back mapping.
    std::uint16_t Register(std::uint8_t address) const;
    bool PllLocked() const;

private:
    bool IsPlus() const;
    std::uint16_t Value(std::uint8_t address) const;

    Variant variant_;
    std::array<std::uint16_t, 256> registers_{};
};

} // namespace lk::sim
