/*
 * Backs the driver table with simulated kits. Each open parses options from the environment
 * variable, builds a sim::Kit and appends it to a mutex-guarded list, and the kit's raw address
 * becomes the handle. Entry points that take a handle, apart from close, find the kit in that list
 * and hold a shared reference for the length of the call. They either forward to the kit or answer
 * with fixed values, and return kFtInvalidHandle for a handle not in the list. Close drops the
 * list's reference, and ActiveSimKit reads the newest entry.
 */
#include "link/SimDriver.h"

#include "link/CUSB.h"
#include "link/Event.h"
#include "sim/Kit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace lk {

namespace {

// Guards g_openKits; KitOf, OpenKit, SimClose and ActiveSimKit all take it before touching the
// list.
std::mutex g_kitsMutex;
// Every kit opened stays alive until closed, so a stale handle never dangles.
std::vector<std::shared_ptr<sim::Kit>> g_openKits;

// Holding a reference keeps the kit alive while a call runs, even if another thread closes it.
std::shared_ptr<sim::Kit> KitOf(FtHandle handle) {
    // Matches by comparing raw addresses, linearly. The shared_ptr is copied while the lock is
    // held, so the count is raised before SimClose can erase the entry.
    std::lock_guard lock(g_kitsMutex);
    for (const auto& kit : g_openKits) {
        if (kit.get() == handle) {
            return kit;
        }
    }
    return nullptr;
}

// Declares a local named kit for the rest of the function body, so it can appear only once per
// scope; an unknown handle returns before any output pointer is written.
#define LK_SIM_KIT_OR_FAIL(handle)                                                                 \
    const std::shared_ptr<sim::Kit> kit = KitOf(handle);                                           \
    if (kit == nullptr) {                                                                          \
        return kFtInvalidHandle;                                                                   \
    }

// An unset variable is parsed as empty text. A parse error is printed to stderr and reported as
// kFtDeviceNotFound. Every successful call makes a new kit, so two opens give two distinct
// handles.
FtStatus OpenKit(FtHandle* handle) {
    const char* text = std::getenv(kSimOptionsVariable);
    sim::Options options;
    std::string error;
    if (!sim::ParseOptions(text != nullptr ? text : "", options, error)) {
        std::fprintf(stderr, "%s: %s\n", kSimOptionsVariable, error.c_str());
        return kFtDeviceNotFound;
    }
    // The kit is built before the lock is taken, so its construction never holds the list mutex.
    auto kit = std::make_shared<sim::Kit>(options);
    std::lock_guard lock(g_kitsMutex);
    // The stored pointer's address is what KitOf and SimClose later compare handles against.
    g_openKits.push_back(kit);
    *handle = kit.get();
    return kFtOk;
}

extern "C" {

// Reports kFtOk whatever count the kit returns; a short write shows only in *written.
FtStatus SimWrite(FtHandle handle, void* buffer, FtDword toWrite, FtDword* written) {
    LK_SIM_KIT_OR_FAIL(handle)
    *written = kit->Write(static_cast<const std::uint8_t*>(buffer), toWrite);
    return kFtOk;
}

FtStatus SimRead(FtHandle handle, void* buffer, FtDword toRead, FtDword* returned) {
    LK_SIM_KIT_OR_FAIL(handle)
    *returned = kit->Read(static_cast<std::uint8_t*>(buffer), toRead);
    return kFtOk;
}

// Only device number 0 exists.
FtStatus SimOpen(int deviceNumber, FtHandle* handle) {
    return deviceNumber == 0 ? OpenKit(handle) : kFtDeviceNotFound;
}

// Opens only by description, and only on an exact, case-sensitive match with kBoardDescription.
FtStatus SimOpenEx(void* arg, FtDword flags, FtHandle* handle) {
    if (flags != kFtOpenByDescription || arg == nullptr ||
        std::strcmp(static_cast<const char*>(arg), kBoardDescription) != 0) {
        return kFtDeviceNotFound;
    }
    return OpenKit(handle);
}

// Erasing drops the list's reference. A call that already holds one from KitOf keeps the kit alive
// until it returns. Closing the same handle twice gives kFtInvalidHandle the second time.
FtStatus SimClose(FtHandle handle) {
    std::lock_guard lock(g_kitsMutex);
    const auto found = std::find_if(g_openKits.begin(), g_openKits.end(),
                                    [handle](const auto& kit) { return kit.get() == handle; });
    if (found == g_openKits.end()) {
        return kFtInvalidHandle;
    }
    g_openKits.erase(found);
    return kFtOk;
}

// Enumeration is not simulated, so callers have to open by number or by description.
FtStatus SimListDevices(void*, void*, FtDword) {
    return kFtOtherError;
}

// Stands in for settings the simulation ignores: it succeeds exactly when the handle is open.
FtStatus SimAccepted(FtHandle handle) {
    LK_SIM_KIT_OR_FAIL(handle)
    return kFtOk;
}

// Each mask bit maps to one flag, so a mask holding both purges both directions in one call.
FtStatus SimPurge(FtHandle handle, FtDword mask) {
    LK_SIM_KIT_OR_FAIL(handle)
    kit->Purge((mask & kFtPurgeRx) != 0, (mask & kFtPurgeTx) != 0);
    return kFtOk;
}

FtStatus SimSetTimeouts(FtHandle handle, FtDword readMs, FtDword writeMs) {
    LK_SIM_KIT_OR_FAIL(handle)
    kit->SetTimeouts(readMs, writeMs);
    return kFtOk;
}

FtStatus SimGetQueueStatus(FtHandle handle, FtDword* rxBytes) {
    LK_SIM_KIT_OR_FAIL(handle)
    *rxBytes = kit->RxQueueLength();
    return kFtOk;
}

FtStatus SimGetModemStatus(FtHandle handle, FtDword* status) {
    LK_SIM_KIT_OR_FAIL(handle)
    *status = 0;
    return kFtOk;
}

FtStatus SimSetDataCharacteristics(FtHandle handle, std::uint8_t, std::uint8_t, std::uint8_t) {
    return SimAccepted(handle);
}

FtStatus SimSetFlowControl(FtHandle handle, std::uint16_t, std::uint8_t, std::uint8_t) {
    return SimAccepted(handle);
}

// Each output pointer is optional, and a null one is skipped. The serial matches the one
// SimEepromRead reports.
FtStatus SimGetDeviceInfo(FtHandle handle, FtDword* type, FtDword* id, char* serial,
                          char* description, void*) {
    LK_SIM_KIT_OR_FAIL(handle)
    if (type != nullptr) {
        *type = 5; // a full-speed UART bridge
    }
    if (id != nullptr) {
        *id = 0x04036001;
    }
    if (serial != nullptr) {
        std::strcpy(serial, "SIM00001");
    }
    if (description != nullptr) {
        std::strcpy(description, kBoardDescription);
    }
    return kFtOk;
}

// Passing a mask without the receive bit, or a null event, removes any earlier notifier. The
// lambda keeps only the record pointer, so the record has to stay valid while this notifier is
// installed.
FtStatus SimSetEventNotification(FtHandle handle, FtDword mask, void* event) {
    LK_SIM_KIT_OR_FAIL(handle)
    if ((mask & kFtEventRxChar) != 0 && event != nullptr) {
        auto* record = static_cast<FtEventHandle*>(event);
        kit->SetRxNotifier([record] { Event::Signal(record); });
    } else {
        kit->SetRxNotifier({});
    }
    return kFtOk;
}

// Only the receive count is simulated; the transmit count and event bits are always 0.
FtStatus SimGetStatus(FtHandle handle, FtDword* rxBytes, FtDword* txBytes, FtDword* events) {
    LK_SIM_KIT_OR_FAIL(handle)
    *rxBytes = kit->RxQueueLength();
    *txBytes = 0;
    *events = 0;
    return kFtOk;
}

FtStatus SimSetBaudRate(FtHandle handle, FtDword baud) {
    LK_SIM_KIT_OR_FAIL(handle)
    kit->SetBaudRate(baud);
    return kFtOk;
}

FtStatus SimGetDriverVersion(FtHandle handle, FtDword* version) {
    LK_SIM_KIT_OR_FAIL(handle)
    *version = 0x00010400;
    return kFtOk;
}

// Needs no handle, and reports the same fixed value as SimGetDriverVersion.
FtStatus SimGetLibraryVersion(FtDword* version) {
    *version = 0x00010400;
    return kFtOk;
}

FtStatus SimSetLatencyTimer(FtHandle handle, std::uint8_t) {
    return SimAccepted(handle);
}

// Always 1, whatever SimSetLatencyTimer was given.
FtStatus SimGetLatencyTimer(FtHandle handle, std::uint8_t* ms) {
    LK_SIM_KIT_OR_FAIL(handle)
    *ms = 1;
    return kFtOk;
}

FtStatus SimSetUsbParameters(FtHandle handle, FtDword, FtDword) {
    return SimAccepted(handle);
}

// The count is written even when the kit reports failure, so a partial read stays visible.
FtStatus SimUserAreaRead(FtHandle handle, std::uint8_t* data, FtDword length, FtDword* read) {
    LK_SIM_KIT_OR_FAIL(handle)
    std::uint32_t got = 0;
    const bool ok = kit->ReadUserArea(data, length, got);
    *read = got;
    return ok ? kFtOk : kFtOtherError;
}

FtStatus SimUserAreaSize(FtHandle handle, FtDword* size) {
    LK_SIM_KIT_OR_FAIL(handle)
    *size = kit->UserAreaSize();
    return kFtOk;
}

FtStatus SimUserAreaWrite(FtHandle handle, std::uint8_t* data, FtDword length) {
    LK_SIM_KIT_OR_FAIL(handle)
    return kit->WriteUserArea(data, length) ? kFtOk : kFtOtherError;
}

FtStatus SimEepromProgram(FtHandle handle, FtProgramData*) {
    return SimAccepted(handle);
}

// Fills only the ids and the four string fields and leaves the rest of the record untouched; a
// null string field is skipped.
FtStatus SimEepromRead(FtHandle handle, FtProgramData* data) {
    LK_SIM_KIT_OR_FAIL(handle)
    const auto fill = [](char* field, const char* text) {
        if (field != nullptr) {
            std::strcpy(field, text); // every field the caller passes holds 100 bytes or more
        }
    };
    data->vendorId = 0x0403;
    data->productId = 0x6001;
    fill(data->manufacturer, "Tarvo");
    fill(data->manufacturerId, "TV");
    fill(data->description, kBoardDescription);
    fill(data->serialNumber, "SIM00001");
    return kFtOk;
}

} // extern "C"

// Several slots share SimAccepted, so resets, line controls and port cycling all succeed on any
// open handle.
DriverTable MakeTable() {
    DriverTable table;
    table.FT_Write = SimWrite;
    table.FT_Read = SimRead;
    table.FT_Open = SimOpen;
    table.FT_OpenEx = SimOpenEx;
    table.FT_Close = SimClose;
    table.FT_ListDevices = SimListDevices;
    table.FT_ResetDevice = SimAccepted;
    table.FT_Purge = SimPurge;
    table.FT_SetTimeouts = SimSetTimeouts;
    table.FT_GetQueueStatus = SimGetQueueStatus;
    table.FT_SetDtr = SimAccepted;
    table.FT_ClrDtr = SimAccepted;
    table.FT_SetRts = SimAccepted;
    table.FT_ClrRts = SimAccepted;
    table.FT_GetModemStatus = SimGetModemStatus;
    table.FT_SetDataCharacteristics = SimSetDataCharacteristics;
    table.FT_SetFlowControl = SimSetFlowControl;
    table.FT_ResetPort = SimAccepted;
    table.FT_GetDeviceInfo = SimGetDeviceInfo;
    table.FT_SetEventNotification = SimSetEventNotification;
    table.FT_GetStatus = SimGetStatus;
    table.FT_SetBaudRate = SimSetBaudRate;
    table.FT_GetDriverVersion = SimGetDriverVersion;
    table.FT_GetLibraryVersion = SimGetLibraryVersion;
    table.FT_CyclePort = SimAccepted;
    table.FT_SetLatencyTimer = SimSetLatencyTimer;
    table.FT_GetLatencyTimer = SimGetLatencyTimer;
    table.FT_SetUSBParameters = SimSetUsbParameters;
    table.FT_EE_UARead = SimUserAreaRead;
    table.FT_EE_UASize = SimUserAreaSize;
    table.FT_EE_UAWrite = SimUserAreaWrite;
    table.FT_EE_Program = SimEepromProgram;
    table.FT_EE_Read = SimEepromRead;
    return table;
}

} // namespace

// A function-local static, built once on the first call even when several threads make it at the
// same time.
const DriverTable& SimDriverTable() {
    static const DriverTable table = MakeTable();
    return table;
}

// Returns the newest kit still open. For example, open A, open B, then close B, and A is returned.
std::shared_ptr<sim::Kit> ActiveSimKit() {
    std::lock_guard lock(g_kitsMutex);
    return g_openKits.empty() ? nullptr : g_openKits.back();
}

} // namespace lk
