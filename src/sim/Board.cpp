/*
 * Holds the simulated board's state and routes each host byte to the boot loader until it reports
 * a complete firmware image, and to the firmware after that. PressReset returns the board to the
 * boot loader and clears firmware, script, port, clock and multiplex state. Register access goes
 * through FindDevice by header number, and unknown headers drop writes and read like a device of
 * Variant::None. Port writes are watched for falling edges on the reset lines, which
 * power-on-reset the matching header's device.
 */
#include "sim/Board.h"

#include <array>
#include <stdexcept>

namespace lk::sim {
namespace {

// Each device's reset line: the port bit that resets it on a falling edge.
struct ResetLine {
    int port;
    std::uint16_t bit;
    int header;
};
// Port 2 bit 0 resets header 1's device; port 1 bit 8 resets header 2's.
constexpr std::array<ResetLine, 2> kResetLines{{
    {2, 0x0001, 1},
    {1, 0x0100, 2},
}};

} // namespace

Board::Board(const Options& options, BoardLink& link)
    : card_(options.card), device1_(options.header1), device2_(options.header2),
      bootLoader_(options.boot != BootMode::Ready), firmware_(*this),
      scripts_(*this, firmware_, link) {}

void Board::Feed(std::uint8_t byte, BoardOutput& out) {
    if (firmwareRunning_) {
        firmware_.Feed(byte, out);
        return;
    }
    if (bootLoader_.Feed(byte, out)) {
        // The firmware's first answer still goes out at the boot loader's rate.
        out.Send(kReadyAnswer);
        // From the next byte on, bytes go to the firmware and Baud reports the firmware rate.
        firmwareRunning_ = true;
    }
}

void Board::PressReset() {
    // Device registers are not touched here. Ports are reset directly rather than through
    // SetPortOutput, so the reset lines trigger no device reset.
    firmwareRunning_ = false;
    scripts_.Reset();
    firmware_.Restart();
    bootLoader_.Restart();
    ports_.Reset();
    qwireClock_ = 0;
    headerMultiplex_ = false;
}

std::uint32_t Board::Baud() const {
    return firmwareRunning_ ? kFirmwareBaud : kBootLoaderBaud;
}

bool Board::FirmwareRunning() const {
    return firmwareRunning_;
}

TargetDevice* Board::FindDevice(int header) {
    return header == 1 ? &device1_ : header == 2 ? &device2_ : nullptr;
}

const TargetDevice* Board::FindDevice(int header) const {
    // Reuses the non-const lookup and returns the device as const.
    return const_cast<Board*>(this)->FindDevice(header);
}

TargetDevice& Board::Device(int header) {
    TargetDevice* device = FindDevice(header);
    if (device == nullptr) {
        throw std::invalid_argument("Q-Wire header " + std::to_string(header) +
                                    " does not exist (1 or 2)");
    }
    return *device;
}

void Board::WriteRegister(std::uint8_t header, std::uint8_t address, std::uint16_t value,
                          int bytes) {
    // A write to an unknown header is dropped.
    if (TargetDevice* device = FindDevice(header)) {
        device->Write(address, value, bytes);
    }
}

std::uint16_t Board::ReadRegister(std::uint8_t header, std::uint8_t address, int bytes) const {
    // Reading an unknown header gives whatever a device of Variant::None reads at that address.
    static const TargetDevice kEmpty(Variant::None);
    const TargetDevice* device = FindDevice(header);
    return (device != nullptr ? *device : kEmpty).Read(address, bytes);
}

void Board::SetPortDirection(int port, std::uint16_t word) {
    ports_.SetDirection(port, word);
}

void Board::SetPortOutput(int port, std::uint16_t word) {
    std::uint16_t falling = 0;
    // SetOutput reports the bits that fell in this write. Writing 0x0000 to port 1 after 0x0100,
    // for example, resets header 2's device.
    ports_.SetOutput(port, word, falling);
    for (const ResetLine& line : kResetLines) {
        if (line.port == port && (falling & line.bit) != 0) {
            Device(line.header).PowerOnReset();
        }
    }
}

const Ports& Board::ports() const {
    return ports_;
}

void Board::SetQWireClock(std::uint8_t value) {
    qwireClock_ = value;
}

std::uint8_t Board::QWireClock() const {
    return qwireClock_;
}

void Board::SetHeaderMultiplex(bool on) {
    headerMultiplex_ = on;
}

bool Board::HeaderMultiplex() const {
    return headerMultiplex_;
}

bool Board::HasCard() const {
    return card_;
}

Firmware& Board::firmware() {
    return firmware_;
}

ScriptRunner& Board::scripts() {
    return scripts_;
}

} // namespace lk::sim
