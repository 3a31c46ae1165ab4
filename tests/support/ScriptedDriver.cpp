/*
 * Fakes the D2xx entry points over one global ScriptedDriver whose fields tests set and read back.
 * Each entry point records its name and arguments through Fails and errs on request. Writes are
 * checked against the queued steps, and their replies go into rx at once or into late, ordered by
 * arrival time. The clock nowMs moves only in Read and Advance, and DeliverDue then moves due
 * bytes into rx.
 */
#include "support/ScriptedDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lk::test {

namespace {

// Only its address is used, as a non-null handle that SetRts can tell from others.
int g_token;
FtHandle const kHandle = &g_token;

ScriptedDriver& D() {
    return ScriptedDriver::Instance();
}

// Records the call with its arguments and tells whether the test wants it to fail.
bool Fails(const char* name, std::string arguments = {}) {
    // calls and arguments grow together, so index i of one matches index i of the other;
    // ArgumentsOf relies on this.
    D().calls.emplace_back(name);
    D().arguments.push_back(std::move(arguments));
    // failCall names an entry point with its FT_ prefix, e.g. "FT_Read".
    return D().failCall == name;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

template <typename... Values> std::string Joined(Values... values) {
    std::string text;
    ((text += (text.empty() ? "" : ",") + std::to_string(values)), ...);
    return text;
}

// Moves whatever has arrived by the driver's clock into the receive queue.
void DeliverDue() {
    auto& d = D();
    // late is ordered by atMs, so stopping at the first entry not yet due leaves nothing due
    // behind it.
    while (!d.late.empty() && d.late.front().atMs <= d.nowMs) {
        d.rx.insert(d.rx.end(), d.late.front().bytes.begin(), d.late.front().bytes.end());
        d.late.pop_front();
    }
}

void Schedule(std::uint64_t atMs, const Bytes& bytes) {
    auto& late = D().late;
    // Inserting before the first strictly later entry keeps late ordered: with entries at 10 and
    // 20, a new 20 goes after the old one.
    const auto later = std::find_if(late.begin(), late.end(),
                                    [&](const LateBytes& due) { return due.atMs > atMs; });
    late.insert(later, LateBytes{atMs, bytes});
}

void TakeWrite(const std::uint8_t* data, FtDword count) {
    auto& d = D();
    const Bytes bytes(data, data + count);
    d.written.insert(d.written.end(), bytes.begin(), bytes.end());
    d.writes.push_back(bytes);
    // With no steps queued, only acceptAnyWrite takes the write. The write gets replyToAnyWrite,
    // then, for a frame starting 0x7E, the next reply queued under its code byte.
    if (d.steps.empty()) {
        if (d.acceptAnyWrite) {
            d.rx.insert(d.rx.end(), d.replyToAnyWrite.begin(), d.replyToAnyWrite.end());
            if (bytes.size() >= 2 && bytes[0] == 0x7E) {
                auto& replies = d.replyToCode[bytes[1]];
                if (!replies.empty()) {
                    d.rx.insert(d.rx.end(), replies.front().begin(), replies.front().end());
                    replies.pop_front();
                }
            }
            return;
        }
        d.mismatches.push_back("unexpected write of " + std::to_string(count) + " bytes");
        return;
    }
    const ScriptedStep step = d.steps.front();
    d.steps.pop_front();
    // The step is used up even when the bytes differ, so later writes still pair with later steps;
    // the message numbers writes from zero.
    if (step.expectedWrite != bytes) {
        d.mismatches.push_back("write " + std::to_string(d.writes.size() - 1) +
                               " differs from the expected bytes");
    }
    if (step.replyAfterMs == 0) {
        d.rx.insert(d.rx.end(), step.reply.begin(), step.reply.end());
    } else {
        // A delayed reply waits in late until the clock reaches nowMs + replyAfterMs, through
        // Advance or a waiting Read.
        Schedule(d.nowMs + step.replyAfterMs, step.reply);
    }
}

extern "C" {

// number counts every earlier write, failed ones included, and is what failWriteNumber and
// shortWriteNumber match.
FtStatus Write(FtHandle, void* buffer, FtDword toWrite, FtDword* written) {
    const std::lock_guard lock(D().mutex);
    auto& d = D();
    const int number = static_cast<int>(d.writes.size());
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Lets a test refuse one command however many writes come before it.
    const bool failedFrame =
        toWrite >= 2 && bytes[0] == 0x7E && d.failFrameCodes.count(bytes[1]) != 0;
    if (Fails("FT_Write", Joined(toWrite)) || number == d.failWriteNumber || failedFrame) {
        // The failed write still takes a slot in writes, keeping later numbering, but uses no
        // step.
        d.writes.emplace_back();
        return kFtIoError;
    }
    // A short write takes and reports one byte fewer: of 5 bytes, 4 are checked against the step
    // and 4 is returned in written.
    const FtDword taken = number == d.shortWriteNumber && toWrite > 0 ? toWrite - 1 : toWrite;
    TakeWrite(static_cast<const std::uint8_t*>(buffer), taken);
    *written = taken;
    return kFtOk;
}

FtStatus Read(FtHandle, void* buffer, FtDword toRead, FtDword* returned) {
    const std::lock_guard lock(D().mutex);
    auto& d = D();
    *returned = 0;
    // On a requested failure, returned stays 0 and rx is untouched.
    if (Fails("FT_Read", Joined(toRead)) || d.failReads) {
        return kFtIoError;
    }
    // A read that lacks bytes waits up to its time-out for those still on their way.
    DeliverDue();
    // Worked case: nowMs 0, time-out 100, 2 bytes late at 30, 4 asked. The loop moves the clock to
    // 30 and delivers them; late is then empty, so 2 bytes are returned. The clock then jumps to
    // 100, and timedOutReads counts one.
    const std::uint64_t deadline = d.nowMs + d.readTimeout;
    while (d.rx.size() < toRead && !d.late.empty() && d.late.front().atMs <= deadline) {
        d.nowMs = std::max(d.nowMs, d.late.front().atMs);
        DeliverDue();
    }
    const FtDword count = std::min<FtDword>(toRead, static_cast<FtDword>(d.rx.size()));
    if (count < toRead) {
        // A short read has waited out its whole time-out, so the clock ends at the deadline even
        // when bytes came earlier.
        d.nowMs = deadline;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (FtDword i = 0; i < count; ++i) {
        out[i] = d.rx.front();
        d.rx.pop_front();
    }
    if (count < toRead) {
        ++d.timedOutReads;
    }
    *returned = count;
    return kFtOk;
}

FtStatus Open(int, FtHandle* handle) {
    const std::lock_guard lock(D().mutex);
    *handle = kHandle;
    return Fails("FT_Open", Joined(0)) ? kFtDeviceNotFound : kFtOk;
}

FtStatus OpenEx(void* arg, FtDword flags, FtHandle* handle) {
    const std::lock_guard lock(D().mutex);
    // Opening succeeds only by description, with the kit's exact description string; any other
    // flags or name reports no device.
    if (Fails("FT_OpenEx", static_cast<const char*>(arg) + std::string(",") + Joined(flags)) ||
        D().failOpen || flags != kFtOpenByDescription ||
        std::strcmp(static_cast<const char*>(arg), "LK3100 Evaluation Kit") != 0) {
        return kFtDeviceNotFound;
    }
    *handle = kHandle;
    return kFtOk;
}

#define LK_SCRIPTED_PLAIN(name, ...)                                                               \
    FtStatus name(__VA_ARGS__) {                                                                   \
        return Fails("FT_" #name) ? kFtIoError : kFtOk;                                            \
    }

LK_SCRIPTED_PLAIN(Close, FtHandle)
LK_SCRIPTED_PLAIN(ListDevices, void*, void*, FtDword)
LK_SCRIPTED_PLAIN(ResetDevice, FtHandle)
LK_SCRIPTED_PLAIN(SetDtr, FtHandle)
LK_SCRIPTED_PLAIN(ClrDtr, FtHandle)
LK_SCRIPTED_PLAIN(ClrRts, FtHandle)
LK_SCRIPTED_PLAIN(GetModemStatus, FtHandle, FtDword*)
LK_SCRIPTED_PLAIN(ResetPort, FtHandle)
LK_SCRIPTED_PLAIN(GetDeviceInfo, FtHandle, FtDword*, FtDword*, char*, char*, void*)
LK_SCRIPTED_PLAIN(GetDriverVersion, FtHandle, FtDword*)
LK_SCRIPTED_PLAIN(GetLibraryVersion, FtDword*)
LK_SCRIPTED_PLAIN(CyclePort, FtHandle)
LK_SCRIPTED_PLAIN(GetLatencyTimer, FtHandle, std::uint8_t*)
LK_SCRIPTED_PLAIN(SetUSBParameters, FtHandle, FtDword, FtDword)
LK_SCRIPTED_PLAIN(EE_Program, FtHandle, FtProgramData*)
#undef LK_SCRIPTED_PLAIN

FtStatus SetRts(FtHandle handle) {
    const std::lock_guard lock(D().mutex);
    return Fails("FT_SetRts", handle == kHandle ? "handle" : "other") ? kFtIoError : kFtOk;
}

FtStatus SetDataCharacteristics(FtHandle, std::uint8_t wordLength, std::uint8_t stopBits,
                                std::uint8_t parity) {
    const std::lock_guard lock(D().mutex);
    return Fails("FT_SetDataCharacteristics", Joined(wordLength, stopBits, parity)) ? kFtIoError
                                                                                    : kFtOk;
}

FtStatus SetFlowControl(FtHandle, std::uint16_t flow, std::uint8_t xon, std::uint8_t xoff) {
    const std::lock_guard lock(D().mutex);
    return Fails("FT_SetFlowControl", Hex(flow) + "," + Joined(xon, xoff)) ? kFtIoError : kFtOk;
}

FtStatus SetEventNotification(FtHandle, FtDword mask, void* event) {
    const std::lock_guard lock(D().mutex);
    return Fails("FT_SetEventNotification", Joined(mask) + (event ? ",event" : ",none"))
               ? kFtIoError
               : kFtOk;
}

FtStatus SetLatencyTimer(FtHandle, std::uint8_t ms) {
    const std::lock_guard lock(D().mutex);
    return Fails("FT_SetLatencyTimer", Joined(ms)) ? kFtIoError : kFtOk;
}

FtStatus Purge(FtHandle, FtDword mask) {
    const std::lock_guard lock(D().mutex);
    if (Fails("FT_Purge", Joined(mask))) {
        return kFtIoError;
    }
    // Only a receive purge clears rx; bytes still in late arrive later as scheduled.
    if ((mask & kFtPurgeRx) != 0) {
        D().rx.clear();
    }
    return kFtOk;
}

FtStatus SetTimeouts(FtHandle, FtDword readMs, FtDword writeMs) {
    const std::lock_guard lock(D().mutex);
    // Stored before the requested failure is decided; Read waits up to readTimeout.
    D().readTimeout = readMs;
    D().writeTimeout = writeMs;
    return Fails("FT_SetTimeouts", Joined(readMs, writeMs)) ? kFtIoError : kFtOk;
}

FtStatus SetBaudRate(FtHandle, FtDword baud) {
    const std::lock_guard lock(D().mutex);
    D().baudRate = baud;
    return Fails("FT_SetBaudRate", Joined(baud)) ? kFtIoError : kFtOk;
}

FtStatus GetQueueStatus(FtHandle, FtDword* rxBytes) {
    const std::lock_guard lock(D().mutex);
    // Due bytes are delivered first, so the count matches the driver clock; it is written even
    // when the call fails.
    DeliverDue();
    *rxBytes = static_cast<FtDword>(D().rx.size());
    return Fails("FT_GetQueueStatus") || D().failStatus ? kFtIoError : kFtOk;
}

FtStatus GetStatus(FtHandle, FtDword* rxBytes, FtDword* txBytes, FtDword* events) {
    const std::lock_guard lock(D().mutex);
    DeliverDue();
    *rxBytes = static_cast<FtDword>(D().rx.size());
    *txBytes = 0;
    *events = 0;
    return Fails("FT_GetStatus") || D().failStatus ? kFtIoError : kFtOk;
}

FtStatus UserAreaRead(FtHandle, std::uint8_t* data, FtDword length, FtDword* read) {
    const std::lock_guard lock(D().mutex);
    auto& d = D();
    // The outcome comes from userAreaReadStatus, not failCall; bytes are copied whatever the
    // status.
    Fails("FT_EE_UARead");
    const FtDword count = std::min<FtDword>(length, static_cast<FtDword>(d.userArea.size()));
    std::copy_n(d.userArea.begin(), count, data);
    *read = count;
    return d.userAreaReadStatus;
}

FtStatus UserAreaSize(FtHandle, FtDword* size) {
    const std::lock_guard lock(D().mutex);
    *size = static_cast<FtDword>(D().userArea.size());
    return Fails("FT_EE_UASize") ? kFtIoError : kFtOk;
}

FtStatus UserAreaWrite(FtHandle, std::uint8_t* data, FtDword length) {
    const std::lock_guard lock(D().mutex);
    auto& d = D();
    // The outcome comes first from userAreaWriteStatus; a write longer than userArea is refused,
    // and a shorter one overwrites only its start.
    Fails("FT_EE_UAWrite");
    if (d.userAreaWriteStatus != kFtOk) {
        return d.userAreaWriteStatus;
    }
    if (length > d.userArea.size()) {
        return kFtInvalidParameter;
    }
    std::copy_n(data, length, d.userArea.begin());
    return kFtOk;
}

FtStatus EepromRead(FtHandle, FtProgramData*) {
    const std::lock_guard lock(D().mutex);
    // Reports eepromReadStatus and fills in no program data.
    Fails("FT_EE_Read");
    return D().eepromReadStatus;
}

} // extern "C"

} // namespace

ScriptedDriver& ScriptedDriver::Instance() {
    // Built on first use and shared by every test in the program; state carries over until Reset.
    static ScriptedDriver driver;
    return driver;
}

DriverTable ScriptedDriver::Table() {
    DriverTable table;
    table.FT_Write = Write;
    table.FT_Read = Read;
    table.FT_Open = Open;
    table.FT_OpenEx = OpenEx;
    table.FT_Close = Close;
    table.FT_ListDevices = ListDevices;
    table.FT_ResetDevice = ResetDevice;
    table.FT_Purge = Purge;
    table.FT_SetTimeouts = SetTimeouts;
    table.FT_GetQueueStatus = GetQueueStatus;
    table.FT_SetDtr = SetDtr;
    table.FT_ClrDtr = ClrDtr;
    table.FT_SetRts = SetRts;
    table.FT_ClrRts = ClrRts;
    table.FT_GetModemStatus = GetModemStatus;
    table.FT_SetDataCharacteristics = SetDataCharacteristics;
    table.FT_SetFlowControl = SetFlowControl;
    table.FT_ResetPort = ResetPort;
    table.FT_GetDeviceInfo = GetDeviceInfo;
    table.FT_SetEventNotification = SetEventNotification;
    table.FT_GetStatus = GetStatus;
    table.FT_SetBaudRate = SetBaudRate;
    table.FT_GetDriverVersion = GetDriverVersion;
    table.FT_GetLibraryVersion = GetLibraryVersion;
    table.FT_CyclePort = CyclePort;
    table.FT_SetLatencyTimer = SetLatencyTimer;
    table.FT_GetLatencyTimer = GetLatencyTimer;
    table.FT_SetUSBParameters = SetUSBParameters;
    table.FT_EE_UARead = UserAreaRead;
    table.FT_EE_UASize = UserAreaSize;
    table.FT_EE_UAWrite = UserAreaWrite;
    table.FT_EE_Program = EE_Program;
    table.FT_EE_Read = EepromRead;
    return table;
}

void ScriptedDriver::Reset() {
    const std::lock_guard lock(mutex);
    // Only the ScriptedState part is replaced, so the mutex held here stays the same object.
    static_cast<ScriptedState&>(*this) = ScriptedState();
}

void ScriptedDriver::Expect(Bytes write, Bytes reply, unsigned replyAfterMs) {
    const std::lock_guard lock(mutex);
    // Steps are used in the order given, one per write.
    steps.push_back({std::move(write), std::move(reply), replyAfterMs});
}

void ScriptedDriver::ArriveLater(std::uint64_t afterMs, const Bytes& bytes) {
    const std::lock_guard lock(mutex);
    // Relative to the current clock: at nowMs 50, afterMs 20 arrives at 70.
    Schedule(nowMs + afterMs, bytes);
}

void ScriptedDriver::Advance(unsigned ms) {
    const std::lock_guard lock(mutex);
    nowMs += ms;
    // Delivering here lets GetQueueStatus and Read see what the new time made due.
    DeliverDue();
}

void ScriptedDriver::ClearCalls() {
    const std::lock_guard lock(mutex);
    calls.clear();
    arguments.clear();
}

std::vector<std::string> ScriptedDriver::ArgumentsOf(const std::string& name) {
    const std::lock_guard lock(mutex);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == name) {
            found.push_back(arguments[i]);
        }
    }
    return found;
}

void ScriptedDriver::Preload(const Bytes& bytes) {
    const std::lock_guard lock(mutex);
    rx.insert(rx.end(), bytes.begin(), bytes.end());
}

} // namespace lk::test
