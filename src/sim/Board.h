// The LK3100 board behind the serial line: boot loader or firmware, the two Q-Wire headers
// with their target devices, the I/O ports with the devices' reset lines, and the board's
// settings. The kit feeds it the bytes that reach it; the firmware's commands act on it.
#pragma once

#include "sim/BoardLink.h"
#include "sim/BootLoader.h"
#include "sim/Firmware.h"
#include "sim/Kit.h"
#include "sim/Ports.h"
#include "sim/ScriptRunner.h"
#include "sim/TargetDevice.h"

#include <cstdint>
#include <memory>

namespace lk::sim {

inline constexpr std::uint32_t kBootLoaderBaud = 115200;
inline constexpr std::uint32_t kFirmwareBaud = 3'000'000;

class Board {
public:
    // The script runner's board thread reaches the kit through `link`.
    Board(const Options& options, BoardLink& link);

    // One byte from the host, received at the board's current rate.
    void Feed(std::uint8_t byte, BoardOutput& out);
    // Reset button: the boot loader starts again; the firmware, a running script and the trace
    // are gone.
    void PressReset();
    // The rate the board listens and sends at.
    std::uint32_t Baud() const;
    bool FirmwareRunning() const;

    // header 1 or 2; throws std::invalid_argument otherwise.
    TargetDevice& Device(int header);
    // Register access by header number as a frame carries it; an unknown header acts as an
    // empty one.
    void WriteRegister(std::uint8_t header, std::uint8_t address, std::uint16_t value, int bytes);
    std::uint16_t ReadRegister(std::uint8_t header, std::uint8_t address, int bytes) const;

    void SetPortDirection(int port, std::uint16_t word);
    // Sets a port's outputs; a falling edge on a reset line resets that header's device.
    void SetPortOutput(int port, std::uint16_t word);
    const Ports& ports() const;

    void SetQWireClock(std::uint8_t value);
    std::uint8_t QWireClock() const;
    void SetHeaderMultiplex(bool on);
    bool HeaderMultiplex() const;
    bool HasCard() const;

    Firmware& firmware();
    ScriptRunner& scripts();

private:
    TargetDevice* FindDevice(int header);
    const TargetDevice* FindDevice(int header) const;

    bool card_;
    TargetDevice device1_;
    TargetDevice device2_;
    BootLoader bootLoader_;
    Firmware firmware_;
    bool firmwareRunning_ = false;
    Ports ports_;
    std::uint8_t qwireClock_ = 0;
    bool headerMultiplex_ = false;
    // Last: its board thread uses the members above until it is joined.
    ScriptRunner scripts_;
};

} // namespace lk::sim
