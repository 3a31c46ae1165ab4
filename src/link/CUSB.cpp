/*
 * Drives the USB bridge through a DriverTable of entry points. LoadDriver must fill the table
 * first, because each method returns a failure when its own pointer is null. Open then finds the
 * board by description, stores handle_, and runs the configuration steps that the other methods
 * rely on. Write and Read move command bytes, with an optional one-byte handshake before a write.
 * The EEPROM methods return driver statuses narrowed to a byte, and ReadBoardName builds on them.
 * Failures go to ReportCause, and Trace logs each call when debug logging is on.
 */
#include "link/CUSB.h"

#include "link/Diagnostics.h"
#include "link/DriverProviders.h"
#include "link/UsbNodes.h"
#include "link/UserNotifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lk {

namespace {

// Handshake answers from the board: a refusal byte gives WriteRefused, an accept byte lets the
// write go on, and any other byte gives WriteFailed.
constexpr std::uint8_t kHandshakeRefusals[] = {0x11, 0x1B, 0x28};
constexpr std::uint8_t kHandshakeAccepts[] = {0x12, 0x1D};
// Room the name is read into; the user area may be larger.
constexpr std::uint32_t kNameBufferSize = 40;

// N is deduced from the array, so the sets above can grow without a separate length.
template <std::size_t N> bool Contains(const std::uint8_t (&set)[N], std::uint8_t value) {
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

} // namespace

// The table is stored even when loading fails. A partly resolved table keeps its filled pointers,
// which is why every method checks its own entry point.
bool CUSB::LoadDriver() {
    DriverTable table;
    const bool loaded = LoadSelectedDriver(table);
    driver_ = table;
    loaded_ = loaded;
    return loaded;
}

// An incomplete table is still stored; loaded_ only records whether it was complete.
bool CUSB::LoadDriver(const DriverTable& table) {
    driver_ = table;
    loaded_ = table.Complete();
    return loaded_;
}

bool CUSB::Open() {
    if (!driver_.FT_OpenEx) {
        return false;
    }
    // FT_OpenEx takes a non-const void*, so the constant description is copied, terminator
    // included, into a writable array.
    char description[sizeof kBoardDescription];
    std::memcpy(description, kBoardDescription, sizeof description);
    FtHandle handle = nullptr;
    const FtStatus opened = driver_.FT_OpenEx(description, kFtOpenByDescription, &handle);
    Trace("FT_OpenEx", opened);
    if (opened != kFtOk) {
        ReportOpenStep("FT_OpenEx", opened);
        // Each explanation derived from the USB nodes that are present becomes its own reported
        // cause.
        for (std::string& cause : ExplainOpenFailure(FindKitUsbNodes())) {
            ReportCause(std::move(cause));
        }
        return false;
    }
    // handle_ must be set before the steps run, because Step passes handle_. A later failure
    // leaves IsOpen() true.
    handle_ = handle;
    // Every step must succeed; an already opened handle stays open on failure.
    return Step("FT_SetLatencyTimer", driver_.FT_SetLatencyTimer, 1) &&
           Step("FT_SetBaudRate", driver_.FT_SetBaudRate, kBootBaudRate) &&
           Step("FT_SetDataCharacteristics", driver_.FT_SetDataCharacteristics, 8, 0, 0) &&
           Step("FT_SetTimeouts", driver_.FT_SetTimeouts, kLinkTimeoutMs, kLinkTimeoutMs) &&
           Step("FT_SetFlowControl", driver_.FT_SetFlowControl, kFtFlowRtsCts, 0, 0) &&
           Step("FT_SetRts", driver_.FT_SetRts) &&
           Step("FT_Purge", driver_.FT_Purge, kFtPurgeRx | kFtPurgeTx);
}

// A null entry point fails without a report, unlike a failing call. The && chain in Open then
// skips every later step.
template <typename Function, typename... Arguments>
bool CUSB::Step(const char* name, Function function, Arguments... arguments) {
    if (function == nullptr) {
        return false;
    }
    const FtStatus status = function(handle_, arguments...);
    Trace(name, status);
    if (status != kFtOk) {
        ReportOpenStep(name, status);
        return false;
    }
    return true;
}

void CUSB::ReportOpenStep(const char* name, FtStatus status) {
    ReportCause(std::string("open step ") + name + " failed: " + FtStatusName(status));
}

// The hex buffer of 4 bytes fits " %02X" plus its terminator: byte 0x0A becomes " 0A". A traced
// line reads "name -> status [count] bytes".
void CUSB::Trace(const char* name, FtStatus status, const std::uint8_t* bytes,
                 std::uint32_t count) {
    if (!DebugLogging()) {
        return;
    }
    std::string line = std::string(name) + " -> " + FtStatusName(status);
    if (bytes != nullptr) {
        line += " [" + std::to_string(count) + "]";
        char hex[4];
        for (std::uint32_t i = 0; i < count; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
            line += hex;
        }
    }
    DebugLine(line);
}

// Runs after Open: the baud rate moves from 115200 to 3000000, then the 8-bit, no-parity framing
// is set again.
bool CUSB::SetHighSpeed() {
    return Step("FT_SetBaudRate", driver_.FT_SetBaudRate, kHighBaudRate) &&
           Step("FT_SetDataCharacteristics", driver_.FT_SetDataCharacteristics, 8, 0, 0);
}

// handle_ is cleared only on success, so after a failed close IsOpen() still reports open.
bool CUSB::Close() {
    if (!driver_.FT_Close || driver_.FT_Close(handle_) != kFtOk) {
        return false;
    }
    handle_ = nullptr;
    return true;
}

bool CUSB::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    return driver_.FT_SetTimeouts && driver_.FT_SetTimeouts(handle_, readMs, writeMs) == kFtOk;
}

// With handshake, one answer byte is read before anything is sent. After an accept, one length
// byte goes out, then the block. Any short or failed transfer gives WriteFailed.
WriteResult CUSB::Write(const std::uint8_t* block, std::uint32_t count, bool handshake) {
    if (!driver_.FT_Write || (handshake && !driver_.FT_Read)) {
        return WriteResult::WriteFailed;
    }
    FtDword done = 0;
    if (handshake) {
        std::uint8_t answer = 0;
        if (driver_.FT_Read(handle_, &answer, 1, &done) != kFtOk || done != 1) {
            return WriteResult::WriteFailed;
        }
        if (Contains(kHandshakeRefusals, answer)) {
            return WriteResult::WriteRefused;
        }
        if (!Contains(kHandshakeAccepts, answer)) {
            return WriteResult::WriteFailed;
        }
        // Only the low byte of the count is sent: a count of 300 sends 44.
        std::uint8_t length = static_cast<std::uint8_t>(count & 0xFF);
        done = 0;
        if (driver_.FT_Write(handle_, &length, 1, &done) != kFtOk || done != 1) {
            return WriteResult::WriteFailed;
        }
    }
    done = 0;
    // The driver takes a non-const buffer but only reads it.
    const FtStatus status =
        driver_.FT_Write(handle_, const_cast<std::uint8_t*>(block), count, &done);
    // The trace shows only the bytes the driver reports as written, never more than count.
    Trace("FT_Write", status, block, std::min<FtDword>(done, count));
    if (status != kFtOk || done < count) {
        return WriteResult::WriteFailed;
    }
    return WriteResult::WriteDone;
}

// received is reset first, so it is 0 on every early failure.
ReadResult CUSB::Read(std::uint8_t* block, std::uint32_t& received, std::uint32_t count,
                      bool wait) {
    received = 0;
    if (!driver_.FT_Read) {
        return ReadResult::ReadFailed;
    }
    // Without wait, nothing is read unless the whole count is already queued; otherwise
    // ReadNotQueued returns with block untouched.
    if (!wait) {
        FtDword rxBytes = 0, txBytes = 0, events = 0;
        if (!driver_.FT_GetStatus ||
            driver_.FT_GetStatus(handle_, &rxBytes, &txBytes, &events) != kFtOk) {
            return ReadResult::ReadFailed;
        }
        if (rxBytes < count) {
            return ReadResult::ReadNotQueued;
        }
    }
    FtDword got = 0;
    const FtStatus status = driver_.FT_Read(handle_, block, count, &got);
    received = std::min<FtDword>(got, count);
    Trace("FT_Read", status, block, received);
    if (status != kFtOk) {
        return ReadResult::ReadFailed;
    }
    if (received < count) {
        // A short read after waiting means the 5000 ms time-out passed. A short read without
        // waiting fails, because the bytes had been seen in the queue.
        return wait ? ReadResult::ReadShort : ReadResult::ReadFailed;
    }
    return ReadResult::ReadComplete;
}

// count keeps its old value on any failure.
bool CUSB::GetRxQueueLength(std::uint32_t& count) {
    FtDword queued = 0;
    if (!driver_.FT_GetQueueStatus) {
        return false;
    }
    const FtStatus status = driver_.FT_GetQueueStatus(handle_, &queued);
    Trace("FT_GetQueueStatus", status);
    if (status != kFtOk) {
        return false;
    }
    count = queued;
    return true;
}

// The raw status is returned; a missing entry point reports kFtInvalidHandle as if it came from
// the driver.
FtStatus CUSB::SetRxEvent(std::uint32_t mask, FtEventHandle* event) {
    if (!driver_.FT_SetEventNotification) {
        return kFtInvalidHandle;
    }
    const FtStatus status = driver_.FT_SetEventNotification(handle_, mask, event);
    Trace("FT_SetEventNotification", status);
    return status;
}

// size is left untouched when the entry point is missing, and is written even when the query
// fails.
std::uint8_t CUSB::GetUserAreaSize(std::uint32_t& size) {
    FtDword value = 0;
    if (!driver_.FT_EE_UASize) {
        return static_cast<std::uint8_t>(kFtInvalidHandle);
    }
    const FtStatus status = driver_.FT_EE_UASize(handle_, &value);
    Trace("FT_EE_UASize", status);
    size = value;
    return static_cast<std::uint8_t>(status);
}

// read is left untouched when the entry point is missing; otherwise it is clamped to count.
std::uint8_t CUSB::ReadUserArea(std::uint8_t* block, std::uint32_t count, std::uint32_t& read) {
    FtDword got = 0;
    if (!driver_.FT_EE_UARead) {
        return static_cast<std::uint8_t>(kFtInvalidHandle);
    }
    const FtStatus status = driver_.FT_EE_UARead(handle_, block, count, &got);
    read = std::min<FtDword>(got, count);
    Trace("FT_EE_UARead", status, block, read);
    return static_cast<std::uint8_t>(status);
}

std::uint8_t CUSB::WriteUserArea(const std::uint8_t* block, std::uint32_t count) {
    if (!driver_.FT_EE_UAWrite) {
        return static_cast<std::uint8_t>(kFtInvalidHandle);
    }
    const FtStatus status = driver_.FT_EE_UAWrite(handle_, const_cast<std::uint8_t*>(block), count);
    Trace("FT_EE_UAWrite", status, block, count);
    return static_cast<std::uint8_t>(status);
}

std::uint8_t CUSB::ReadEepromData(FtProgramData& data) {
    if (!driver_.FT_EE_Read) {
        return static_cast<std::uint8_t>(kFtInvalidHandle);
    }
    const FtStatus status = driver_.FT_EE_Read(handle_, &data);
    Trace("FT_EE_Read", status);
    return static_cast<std::uint8_t>(status);
}

// The buffer starts zeroed. A failed size query leaves size 0, so the read asks for nothing. A
// user area of 64 bytes is read as 40.
std::string CUSB::ReadBoardName() {
    std::uint8_t buffer[kNameBufferSize] = {};
    std::uint32_t size = 0;
    GetUserAreaSize(size); // its status is of no interest: a failed query reads nothing
    std::uint32_t read = 0;
    const std::uint8_t status = ReadUserArea(buffer, std::min(size, kNameBufferSize), read);
    // A missing ReadUserArea entry point returns 1, which also triggers the stop message; read
    // then stays 0 and the name is empty.
    if (status != 0 && notifier_ != nullptr) {
        notifier_->ShowStopMessage("Error", "Error - Reading FTDIs EEPROM");
        notifier_->RequestProgramEnd();
    }
    // The name field is the first eight bytes; an eight-character name has no terminator,
    // and whatever follows it in the user area is not part of the name.
    const std::uint32_t field = std::min(read, kBoardNameLength);
    // Stops at the first zero within the eight-byte field. Bytes "LK31" followed by 0 give "LK31";
    // with no zero, all eight bytes are taken.
    const std::uint8_t* end = std::find(buffer, buffer + field, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(buffer),
                       static_cast<std::size_t>(end - buffer));
}

} // namespace lk
