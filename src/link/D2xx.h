// Our own declarations of the bridge driver's 33 entry points, written from the driver's
// programming guide, and the table of pointers that CUSB calls through. Every provider
// (vendor library, simulated kit, test doubles) fills one DriverTable.
#pragma once

#include <cstdint>

namespace lk {

using FtHandle = void*;
using FtStatus = std::uint32_t; // 0 is success
using FtDword = std::uint32_t;

// Every CUSB call compares against this value, and any other status counts as failure. The EEPROM
// methods return status narrowed to a byte, so ReadBoardName tests success as status != 0.
inline constexpr FtStatus kFtOk = 0;
// CUSB also returns this value itself when the table lacks the entry point a method needs, as in
// SetRxEvent and the EEPROM methods. A caller cannot tell that case from the driver returning the
// same status.
inline constexpr FtStatus kFtInvalidHandle = 1;
// These named statuses are not tested anywhere in CUSB. They exist for comparison and for the
// names FtStatusName gives in messages.
inline constexpr FtStatus kFtDeviceNotFound = 2;
inline constexpr FtStatus kFtDeviceNotOpened = 3;
inline constexpr FtStatus kFtIoError = 4;
inline constexpr FtStatus kFtInvalidParameter = 6;
// Statuses a caller may compare with the byte that ReadUserArea, WriteUserArea and ReadEepromData
// return.
inline constexpr FtStatus kFtEepromReadFailed = 11;
inline constexpr FtStatus kFtEepromWriteFailed = 12;
inline constexpr FtStatus kFtEepromNotProgrammed = 15;
// The largest named status, 18, fits in a byte, so narrowing to uint8_t keeps every named value
// intact.
inline constexpr FtStatus kFtOtherError = 18;

// CUSB::Open passes this flag to FT_OpenEx together with the writable copy of kBoardDescription.
inline constexpr FtDword kFtOpenByDescription = 2;
// The purge masks are bits that can be ORed: Open passes 1|2 = 3, clearing both queues in one
// call.
inline constexpr FtDword kFtPurgeRx = 1;
inline constexpr FtDword kFtPurgeTx = 2;
// A bit for the mask that CUSB::SetRxEvent forwards unchanged to FT_SetEventNotification.
inline constexpr FtDword kFtEventRxChar = 1;
// Typed uint16_t to match the flow parameter of FT_SetFlowControl_t. Open passes it with xon and
// xoff both 0.
inline constexpr std::uint16_t kFtFlowRtsCts = 0x0100;

// EEPROM programming data. Only the leading fields are named; the driver fills fields of
// later chip generations after them, so the record reserves room for those.
struct FtProgramData {
    // The two signature fields start at these fixed values. CUSB::ReadEepromData hands the record
    // to FT_EE_Read exactly as the caller left it, so a freshly built record sends these defaults.
    FtDword signature1 = 0x00000000;
    FtDword signature2 = 0xFFFFFFFF;
    // Starts at 0 and is passed to the driver unchanged unless the caller sets it.
    FtDword version = 0;
    // The identifiers are 16-bit, so the named fields must keep this layout for the driver to
    // place them correctly.
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // The record carries only pointers, all starting null; any text they refer to lives outside
    // the record.
    char* manufacturer = nullptr;
    char* manufacturerId = nullptr;
    char* description = nullptr;
    char* serialNumber = nullptr;
    // 512 zeroed bytes give the driver room past the named fields inside this object. They must
    // stay last, after every named field.
    std::uint8_t laterFields[512] = {};
};

// The receive-event record the Linux driver signals: condition, its mutex, and a flag.
struct FtEventHandle;

extern "C" {
using FT_Write_t = FtStatus (*)(FtHandle, void* buffer, FtDword toWrite, FtDword* written);
using FT_Read_t = FtStatus (*)(FtHandle, void* buffer, FtDword toRead, FtDword* returned);
using FT_Open_t = FtStatus (*)(int deviceNumber, FtHandle* handle);
using FT_OpenEx_t = FtStatus (*)(void* arg, FtDword flags, FtHandle* handle);
using FT_Close_t = FtStatus (*)(FtHandle);
using FT_ListDevices_t = FtStatus (*)(void* arg1, void* arg2, FtDword flags);
using FT_ResetDevice_t = FtStatus (*)(FtHandle);
using FT_Purge_t = FtStatus (*)(FtHandle, FtDword mask);
using FT_SetTimeouts_t = FtStatus (*)(FtHandle, FtDword readMs, FtDword writeMs);
using FT_GetQueueStatus_t = FtStatus (*)(FtHandle, FtDword* rxBytes);
using FT_SetDtr_t = FtStatus (*)(FtHandle);
using FT_ClrDtr_t = FtStatus (*)(FtHandle);
using FT_SetRts_t = FtStatus (*)(FtHandle);
using FT_ClrRts_t = FtStatus (*)(FtHandle);
using FT_GetModemStatus_t = FtStatus (*)(FtHandle, FtDword* status);
using FT_SetDataCharacteristics_t = FtStatus (*)(FtHandle, std::uint8_t wordLength,
                                                 std::uint8_t stopBits, std::uint8_t parity);
using FT_SetFlowControl_t = FtStatus (*)(FtHandle, std::uint16_t flow, std::uint8_t xon,
                                         std::uint8_t xoff);
using FT_ResetPort_t = FtStatus (*)(FtHandle);
using FT_GetDeviceInfo_t = FtStatus (*)(FtHandle, FtDword* type, FtDword* id, char* serial,
                                        char* description, void* reserved);
using FT_SetEventNotification_t = FtStatus (*)(FtHandle, FtDword mask, void* eventHandle);
using FT_GetStatus_t = FtStatus (*)(FtHandle, FtDword* rxBytes, FtDword* txBytes,
                                    FtDword* eventStatus);
using FT_SetBaudRate_t = FtStatus (*)(FtHandle, FtDword baud);
using FT_GetDriverVersion_t = FtStatus (*)(FtHandle, FtDword* version);
using FT_GetLibraryVersion_t = FtStatus (*)(FtDword* version);
using FT_CyclePort_t = FtStatus (*)(FtHandle);
using FT_SetLatencyTimer_t = FtStatus (*)(FtHandle, std::uint8_t ms);
using FT_GetLatencyTimer_t = FtStatus (*)(FtHandle, std::uint8_t* ms);
using FT_SetUSBParameters_t = FtStatus (*)(FtHandle, FtDword inSize, FtDword outSize);
using FT_EE_UARead_t = FtStatus (*)(FtHandle, std::uint8_t* data, FtDword length, FtDword* read);
using FT_EE_UASize_t = FtStatus (*)(FtHandle, FtDword* size);
using FT_EE_UAWrite_t = FtStatus (*)(FtHandle, std::uint8_t* data, FtDword length);
using FT_EE_Program_t = FtStatus (*)(FtHandle, FtProgramData* data);
using FT_EE_Read_t = FtStatus (*)(FtHandle, FtProgramData* data);
}

// X-macro of the entry points in the order the loader resolves them.
#define LK_D2XX_ENTRY_POINTS(X)                                                                    \
    X(FT_Write)                                                                                    \
    X(FT_Read)                                                                                     \
    X(FT_Open)                                                                                     \
    X(FT_OpenEx)                                                                                   \
    X(FT_Close)                                                                                    \
    X(FT_ListDevices)                                                                              \
    X(FT_ResetDevice)                                                                              \
    X(FT_Purge)                                                                                    \
    X(FT_SetTimeouts)                                                                              \
    X(FT_GetQueueStatus)                                                                           \
    X(FT_SetDtr)                                                                                   \
    X(FT_ClrDtr)                                                                                   \
    X(FT_SetRts)                                                                                   \
    X(FT_ClrRts)                                                                                   \
    X(FT_GetModemStatus)                                                                           \
    X(FT_SetDataCharacteristics)                                                                   \
    X(FT_SetFlowControl)                                                                           \
    X(FT_ResetPort)                                                                                \
    X(FT_GetDeviceInfo)                                                                            \
    X(FT_SetEventNotification)                                                                     \
    X(FT_GetStatus)                                                                                \
    X(FT_SetBaudRate)                                                                              \
    X(FT_GetDriverVersion)                                                                         \
    X(FT_GetLibraryVersion)                                                                        \
    X(FT_CyclePort)                                                                                \
    X(FT_SetLatencyTimer)                                                                          \
    X(FT_GetLatencyTimer)                                                                          \
    X(FT_SetUSBParameters)                                                                         \
    X(FT_EE_UARead)                                                                                \
    X(FT_EE_UASize)                                                                                \
    X(FT_EE_UAWrite)                                                                               \
    X(FT_EE_Program)                                                                               \
    X(FT_EE_Read)

// Every member starts null, so a default table is empty and a table left partly resolved by the
// loader is still well defined.
struct DriverTable {
// X(FT_Write) expands to "FT_Write_t FT_Write = nullptr;", which pairs each member with its
// typedef from the extern "C" block above.
#define LK_D2XX_MEMBER(name) name##_t name = nullptr;
    // Yields one member per entry point, 33 in all, in the order the loader resolves them.
    LK_D2XX_ENTRY_POINTS(LK_D2XX_MEMBER)
#undef LK_D2XX_MEMBER

    // True when every entry point is filled.
    bool Complete() const;
};

// Written as a literal rather than derived from LK_D2XX_ENTRY_POINTS, so it must change whenever
// an entry point is added to or removed from the list.
inline constexpr int kDriverEntryPointCount = 33;

// The driver documentation's name of a status value ("FT_DEVICE_NOT_FOUND"), for messages.
const char* FtStatusName(FtStatus status);

} // namespace lk
