// The USB link to the LK3100 board: loads a bridge driver, opens the board by its USB
// description, moves bytes with the time-outs the command protocol relies on, and reaches
// the bridge's EEPROM user area, which holds the board name. Owned by CLK3100Brd.
#pragma once

#include "link/D2xx.h"

#include <cstdint>
#include <string>

namespace lk {

class UserNotifier;
struct FtEventHandle;

enum class ReadResult : std::uint8_t {
    ReadComplete = 0,
    ReadShort = 1,
    ReadNotQueued = 2,
    ReadFailed = 3,
};

enum class WriteResult : std::uint8_t {
    WriteFailed = 0,
    WriteDone = 1,
    WriteRefused = 2,
};

inline constexpr char kBoardDescription[] = "LK3100 Evaluation Kit";
inline constexpr std::uint32_t kBootBaudRate = 115200;
inline constexpr std::uint32_t kHighBaudRate = 3000000;
inline constexpr std::uint32_t kLinkTimeoutMs = 5000;
// The board name occupies the first bytes of the EEPROM user area.
inline constexpr std::uint32_t kBoardNameLength = 8;

class CUSB {
public:
    CUSB() = default;
    virtual ~CUSB() = default;
    CUSB(const CUSB&) = delete;
    CUSB& operator=(const CUSB&) = delete;

    // Fills the driver table from the provider named by LK3100_DRIVER (unset: the vendor
    // library when it loads, otherwise libftdi). False when the provider is unknown or cannot
    // be loaded; the causes are reported (link/Diagnostics.h).
    bool LoadDriver();
    // Takes a table that a caller filled (tests, other providers). False unless complete.
    bool LoadDriver(const DriverTable& table);

    bool Open();
    bool SetHighSpeed();
    bool Close();
    // Not part of the normal start-up: lets tools and tests shorten the 5000 ms time-outs.
    bool SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs);

    WriteResult Write(const std::uint8_t* block, std::uint32_t count, bool handshake);
    ReadResult Read(std::uint8_t* block, std::uint32_t& received, std::uint32_t count, bool wait);
    bool GetRxQueueLength(std::uint32_t& count);
    FtStatus SetRxEvent(std::uint32_t mask, FtEventHandle* event);

    std::uint8_t GetUserAreaSize(std::uint32_t& size);
    std::uint8_t ReadUserArea(std::uint8_t* block, std::uint32_t count, std::uint32_t& read);
    std::uint8_t WriteUserArea(const std::uint8_t* block, std::uint32_t count);
    std::uint8_t ReadEepromData(FtProgramData& data);
    // The name in the EEPROM user area. On a read error tells the notifier (message, then
    // program end) and returns what it has.
    std::string ReadBoardName();

    void SetNotifier(UserNotifier* notifier) { notifier_ = notifier; }
    bool IsOpen() const { return handle_ != nullptr; }

private:
    // One open step: calls the entry point on the handle, traces it, reports a failure.
    template <typename Function, typename... Arguments>
    bool Step(const char* name, Function function, Arguments... arguments);
    void ReportOpenStep(const char* name, FtStatus status);
    // With LK3100_LOG=debug: the call, its status and the bytes it moved, on stderr.
    void Trace(const char* name, FtStatus status, const std::uint8_t* bytes = nullptr,
               std::uint32_t count = 0);

    DriverTable driver_;
    bool loaded_ = false;
    FtHandle handle_ = nullptr;
    UserNotifier* notifier_ = nullptr;
};

} // namespace lk
