// The host's one view of the LK3100 board: builds every request/reply command frame on the
// USB link, carries the board name, and boots the firmware. Owned by the main sheet; pages,
// dialogs and the start-up sequence call it on the user-interface thread.
#pragma once

#include "link/CUSB.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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

// One recorded Q-Wire access of a script run, in the order of its 12 bytes on the wire.
struct TraceEntry {
    std::uint8_t device = 0;
    std::uint8_t isRead = 0;
    std::uint8_t address = 0;
    std::uint16_t data = 0;
    std::uint8_t bytesPerAccess = 0;
    std::uint8_t accessCount = 0;
    std::uint8_t accessNumber = 0;
    std::uint32_t timestampUs = 0;
};
inline constexpr std::uint32_t kTraceEntryBytes = 12;

// One compiled command as it goes to the board: opcode, then three descriptor/value pairs.
using CommandWords = std::array<std::uint16_t, 7>;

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
// Script frames, host to board.
inline constexpr std::uint8_t kDownloadFirstCommand = 8;
inline constexpr std::uint8_t kDownloadCommand = 9;
inline constexpr std::uint8_t kStartScript = 10;
inline constexpr std::uint8_t kAbortScript = 11;
inline constexpr std::uint8_t kSendFileData = 12;
inline constexpr std::uint8_t kSendFileDataShort = 13;
inline constexpr std::uint8_t kDownloadInitialValue = 18;
inline constexpr std::uint8_t kResumeScript = 19;
inline constexpr std::uint8_t kReportFileOpened = 20;
inline constexpr std::uint8_t kQueryTrace = 25;
inline constexpr std::uint8_t kReadTrace = 26;
inline constexpr std::uint8_t kAcknowledgeBlock = 33;
inline constexpr std::uint8_t kAcknowledgeClose = 57;
inline constexpr std::uint8_t kTraceHeld = 0x16;
inline constexpr std::uint8_t kTraceEnd = 0x15;
inline constexpr std::uint8_t kTraceEntry = 0x17;
} // namespace command

// After a reply broke off or missed its time-out, the next request first waits this long and
// drops what arrived, so that a late reply is never taken for that request's own.
inline constexpr unsigned kLateReplyWaitMs = 100;

// The most values one file-data frame carries.
inline constexpr std::size_t kFileDataBlock = 1000;

inline constexpr char kFirmwareFileName[] = "LF310026.bin";
inline constexpr char kFirmwareVariable[] = "LK3100_FIRMWARE";

// One register access as the bus log records it.
struct RegisterAccess {
    std::uint8_t header = 1;
    bool write = false;
    std::uint8_t address = 0;
    std::uint16_t value = 0; // written, or read back (0 when the read failed)
    int widthBits = 8;
    bool succeeded = false;
};

class CLK3100Brd {
public:
    using SleepFunction = std::function<void(unsigned milliseconds)>;
    // Told of every register access, on the thread that made it.
    using AccessObserver = std::function<void(const RegisterAccess&)>;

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
    // Set before any thread uses the board.
    void SetAccessObserver(AccessObserver observer) { accessObserver_ = std::move(observer); }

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

    // --- script frames: sent without draining and without reading a reply ---
    // 0x7E, the code, then each word most significant byte first, in one write.
    bool SendWordFrame(std::uint8_t code, std::span<const std::uint16_t> words);
    bool DownloadFirstCommand(const CommandWords& command);
    bool DownloadCommand(const CommandWords& command);
    bool DownloadInitialValue(std::uint16_t location, std::uint16_t value);
    bool StartScript();
    bool AbortScript();
    bool ResumeScript(std::uint16_t answer);
    bool ReportFileOpened(std::uint32_t count);
    // SendFileData, or SendFileDataShort when the file ended before the count asked for.
    bool SendFileData(std::span<const std::uint16_t> values, bool fileEnded);
    bool AcknowledgeBlock();
    bool AcknowledgeClose();
    // --- trace, request/reply ---
    // True when the board answered; held tells whether it recorded a trace.
    bool QueryTrace(bool& held);
    // Up to count entries from start (entry 0 the newest) appended to entries; false when
    // the reply breaks off or is malformed.
    bool ReadTrace(std::uint32_t start, std::uint16_t count, std::vector<TraceEntry>& entries);

    // Reads and drops whatever is waiting in the receive queue.
    void DrainInput();

    // Sends the firmware file to the boot loader and checks the firmware's first answer.
    // False after the user has been shown why.
    bool BootFirmware();
    bool DownloadFirmware(const std::string& path);
    // The firmware file: LK3100_FIRMWARE, beside the executable, the installed data folder,
    // the user's data folder (the first that exists; board/FirmwareSearch.h).
    static std::string FirmwarePath();

protected:
    // Drain (after a failed reply, first let a late one arrive), then one write of the request.
    bool SendRequest(const std::uint8_t* request, std::uint32_t count);
    // One waiting one-byte read; false unless it completes.
    bool ReceiveByte(std::uint8_t& byte);
    bool ExpectByte(std::uint8_t expected);
    // A reply went wrong part-way: the rest of it may still be on its way.
    void ReplyBrokeOff() { replyMayFollow_ = true; }
    // Drain, request, and the single acknowledgement byte.
    bool Acknowledged(const std::uint8_t* request, std::uint32_t count);

private:
    void AdvanceProgress();
    bool ReceiveRegister16(std::uint8_t address, std::uint16_t& data, std::uint8_t header);
    void ReportAccess(const RegisterAccess& access) const;

    CUSB link_;
    std::string boardName_;
    UserNotifier* notifier_ = nullptr;
    BootProgress* progress_ = nullptr;
    int progressPosition_ = 0;
    SleepFunction sleep_;
    bool replyMayFollow_ = false;
    AccessObserver accessObserver_;
};

} // namespace lk
