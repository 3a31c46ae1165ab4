// The host's one view of the LK3100 board: builds every request/reply command frame on the
// USB link, carries the board name, and boots the firmware. Owned by the main sheet; pages,
// dialogs and the start-up sequence call it on the user-interface thread.
#pragma once

#include "link/CUSB.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lk {

class UserNotifier;

// What the board reports about itself (command 15), in the order of the reply.
struct BoardInfo {
    std::uint8_t firstByte = 0;
    std::uint8_t firmwareMajor = 0;
    std::uint8_t firmwareMinor = 0;
    std::uint16_t commandBufferSize = 0;
    std::uint32_t dataBufferSize = 0;
    std::uint32_t fileBufferSize = 0;
    std::uint8_t lastByte = 0;
};

// The firmware-download progress bar (0..100 in steps of 10). The GUI draws it as a dialog.
class BootProgress {
public:
    virtual ~BootProgress() = default;
    // Shows the dialog with the bar at 0.
    virtual void Open() = 0;
    virtual void SetPosition(int position) = 0;
    // Removes the dialog after a good boot; after a failure it stays until the program ends.
    virtual void Close() = 0;
};

namespace command {
inline constexpr std::uint8_t kFrameStart = 0x7E;
inline constexpr std::uint8_t kWriteRegister8 = 2;
inline constexpr std::uint8_t kWriteRegister16 = 3;
inline constexpr std::uint8_t kReadRegister8 = 4;
inline constexpr std::uint8_t kReadRegister16 = 5;
inline constexpr std::uint8_t kGetBoardInfo = 15;
inline constexpr std::uint8_t kSetQWireClock = 24;
inline constexpr std::uint8_t kSetPortDirection = 27;
inline constexpr std::uint8_t kSetPortOutput = 28;
inline constexpr std::uint8_t kQueryCapability = 40;
inline constexpr std::uint8_t kSetHeaderMultiplex = 54;
inline constexpr std::uint8_t kReplyRegister8 = 0x13;
inline constexpr std::uint8_t kReplyRegister16 = 0x14;
inline constexpr std::uint8_t kReplyBoardInfo = 0x0F;
inline constexpr std::uint8_t kCardPresent = 0x20;
} // namespace command

inline constexpr char kFirmwareFileName[] = "LF310026.bin";
inline constexpr char kFirmwareVariable[] = "LK3100_FIRMWARE";

class CLK3100Brd {
public:
    using SleepFunction = std::function<void(unsigned milliseconds)>;

    CLK3100Brd();
    virtual ~CLK3100Brd() = default;
    CLK3100Brd(const CLK3100Brd&) = delete;
    CLK3100Brd& operator=(const CLK3100Brd&) = delete;

    CUSB& Link() { return link_; }
    const std::string& BoardName() const { return boardName_; }
    void SetBoardName(std::string name) { boardName_ = std::move(name); }

    // Where messages go and how the download shows progress; both may stay unset.
    void SetNotifier(UserNotifier* notifier);
    void SetBootProgress(BootProgress* progress) { progress_ = progress; }
    // The waits of the boot and reset sequences; tests replace it.
    void SetSleepFunction(SleepFunction sleep) { sleep_ = std::move(sleep); }
    void Sleep(unsigned milliseconds) const { sleep_(milliseconds); }

    bool WriteRegister8(std::uint8_t address, std::uint8_t data, std::uint8_t header);
    bool WriteRegister16(std::uint8_t address, std::uint16_t data, std::uint8_t header);
    bool ReadRegister8(std::uint8_t address, std::uint8_t& data, std::uint8_t header);
    bool ReadRegister16(std::uint8_t address, std::uint16_t& data, std::uint8_t header);
    bool GetBoardInfo(BoardInfo& info);
    bool SetQWireClock(std::uint8_t value);
    bool SetPortDirection(std::uint8_t port, std::uint16_t word);
    bool SetPortOutput(std::uint8_t port, std::uint16_t word);
    bool QueryCapability();
    bool SetHeaderMultiplex(std::uint8_t flag);
    // Pulses the reset line of the device on the given header low for 200 ms.
    bool HardwareReset(std::uint8_t header);

    // Reads and drops whatever is waiting in the receive queue.
    void DrainInput();

    // Sends the firmware file to the boot loader and checks the firmware's first answer.
    // False after the user has been shown why.
    bool BootFirmware();
    bool DownloadFirmware(const std::string& path);
    // LK3100_FIRMWARE, or the firmware file beside the executable.
    static std::string FirmwarePath();

protected:
    // Drain, then one write of the request.
    bool SendRequest(const std::uint8_t* request, std::uint32_t count);
    // One waiting one-byte read; false unless it completes.
    bool ReceiveByte(std::uint8_t& byte);
    bool ExpectByte(std::uint8_t expected);
    // Drain, request, and the single acknowledgement byte.
    bool Acknowledged(const std::uint8_t* request, std::uint32_t count);

private:
    void AdvanceProgress();

    CUSB link_;
    std::string boardName_;
    UserNotifier* notifier_ = nullptr;
    BootProgress* progress_ = nullptr;
    int progressPosition_ = 0;
    SleepFunction sleep_;
};

} // namespace lk
