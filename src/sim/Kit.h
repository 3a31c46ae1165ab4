// The simulated LK3100 kit as the USB bridge chip presents it to a driver: bytes in, bytes
// out with the timing of the serial line, the bridge's EEPROM user area, and test access to
// the board and the target devices. The simulated-kit driver provider in src/link adapts it
// to the driver table; tests reach it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lk::sim {

enum class Variant { None, Standard, Plus4, Plus16 };
enum class BootMode { Ready, Reset, ResetAfter };
enum class Pace { Line, Off };

struct Options {
    Variant header1 = Variant::Standard;
    Variant header2 = Variant::None;
    std::string name = "SIMKIT";
    std::uint32_t userAreaSize = 92;
    BootMode boot = BootMode::Ready;
    std::uint32_t resetAfterMs = 0; // with BootMode::ResetAfter
    bool card = false;
    Pace pace = Pace::Line;
};

// Parses "key=value,key=value" as the LK3100_SIM variable holds it. An empty text gives the
// defaults. On a bad key or value returns false with a message naming it.
bool ParseOptions(std::string_view text, Options& options, std::string& error);

class TargetDevice;
class Board;

class Kit {
public:
    explicit Kit(const Options& options);
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    const Options& options() const;

    // --- the bridge chip, as the driver sees it; safe to call from several threads ---
    void SetBaudRate(std::uint32_t baud);
    std::uint32_t BaudRate() const;
    void SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs);
    // Host to board. Returns the number of bytes taken (all of them). With pace=line it
    // returns once the bytes, but for the bridge's small transmit buffer, are on the line.
    std::uint32_t Write(const std::uint8_t* data, std::uint32_t count);
    // Board to host: waits up to the read time-out for count bytes; returns how many came.
    std::uint32_t Read(std::uint8_t* data, std::uint32_t count);
    // Bytes that have arrived at the host and wait to be read.
    std::uint32_t RxQueueLength();
    void Purge(bool rx, bool tx);
    // Called (on any thread) whenever bytes are added to the receive queue. Once this returns,
    // the notifier it replaced is no longer running nor called again.
    void SetRxNotifier(std::function<void()> notifier);

    // EEPROM user area.
    std::uint32_t UserAreaSize() const;
    bool ReadUserArea(std::uint8_t* data, std::uint32_t count, std::uint32_t& read);
    bool WriteUserArea(const std::uint8_t* data, std::uint32_t count);

    // --- test access ---
    // header is 1 or 2.
    TargetDevice& Device(int header);
    bool FirmwareRunning() const;
    // The reset button SW1: the board restarts its boot loader. A real board often puts a
    // stray byte on the line as it restarts: lineNoise reaches the host before any answer.
    void PressReset(std::span<const std::uint8_t> lineNoise = {});
    std::uint8_t QWireClockValue() const;
    bool HeaderMultiplex() const;
    // A script started and has not yet ended.
    bool ScriptRunning() const;
    // Entries the board's trace holds.
    std::size_t TraceSize() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The firmware image the simulated boot loader accepts. The build writes it to a file under
// a name of its own, so that it is never mistaken for the real board's firmware.
std::string FirmwareImage();

} // namespace lk::sim
