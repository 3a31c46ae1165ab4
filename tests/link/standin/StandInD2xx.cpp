// A stand-in for the vendor's bridge library, exporting the driver's C entry points under
// their own names and backed by the simulated kit, so the run-time loading path is tested
// without the vendor's library. Built twice: complete, and lacking one entry point.
#include "link/D2xx.h"
#include "link/SimDriver.h"

using namespace lk;

namespace {
// Each export forwards its arguments unchanged to the same-named entry of the simulated driver's
// table and returns that status.
const DriverTable& Sim() {
    return SimDriverTable();
}
} // namespace

// extern "C" keeps the names unmangled so a dlsym lookup by the vendor's names finds them, and
// default visibility keeps them exported whatever visibility the build defaults to.
#define LK_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

LK_STANDIN_EXPORT FtStatus FT_Write(FtHandle h, void* b, FtDword n, FtDword* w) {
    return Sim().FT_Write(h, b, n, w);
}
LK_STANDIN_EXPORT FtStatus FT_Read(FtHandle h, void* b, FtDword n, FtDword* r) {
    return Sim().FT_Read(h, b, n, r);
}
// The simulated kit decides which device indices open and which handle comes back.
LK_STANDIN_EXPORT FtStatus FT_Open(int d, FtHandle* h) {
    return Sim().FT_Open(d, h);
}
// Both open calls go to the simulation, so opening by description or by index reaches the same
// simulated kit.
LK_STANDIN_EXPORT FtStatus FT_OpenEx(void* a, FtDword f, FtHandle* h) {
    return Sim().FT_OpenEx(a, f, h);
}
LK_STANDIN_EXPORT FtStatus FT_Close(FtHandle h) {
    return Sim().FT_Close(h);
}
LK_STANDIN_EXPORT FtStatus FT_ListDevices(void* a, void* b, FtDword f) {
    return Sim().FT_ListDevices(a, b, f);
}
LK_STANDIN_EXPORT FtStatus FT_ResetDevice(FtHandle h) {
    return Sim().FT_ResetDevice(h);
}
LK_STANDIN_EXPORT FtStatus FT_Purge(FtHandle h, FtDword m) {
    return Sim().FT_Purge(h, m);
}
LK_STANDIN_EXPORT FtStatus FT_SetTimeouts(FtHandle h, FtDword r, FtDword w) {
    return Sim().FT_SetTimeouts(h, r, w);
}
LK_STANDIN_EXPORT FtStatus FT_GetQueueStatus(FtHandle h, FtDword* n) {
    return Sim().FT_GetQueueStatus(h, n);
}
LK_STANDIN_EXPORT FtStatus FT_SetDtr(FtHandle h) {
    return Sim().FT_SetDtr(h);
}
LK_STANDIN_EXPORT FtStatus FT_ClrDtr(FtHandle h) {
    return Sim().FT_ClrDtr(h);
}
LK_STANDIN_EXPORT FtStatus FT_SetRts(FtHandle h) {
    return Sim().FT_SetRts(h);
}
LK_STANDIN_EXPORT FtStatus FT_ClrRts(FtHandle h) {
    return Sim().FT_ClrRts(h);
}
LK_STANDIN_EXPORT FtStatus FT_GetModemStatus(FtHandle h, FtDword* s) {
    return Sim().FT_GetModemStatus(h, s);
}
LK_STANDIN_EXPORT FtStatus FT_SetDataCharacteristics(FtHandle h, std::uint8_t w, std::uint8_t s,
                                                     std::uint8_t p) {
    return Sim().FT_SetDataCharacteristics(h, w, s, p);
}
LK_STANDIN_EXPORT FtStatus FT_SetFlowControl(FtHandle h, std::uint16_t f, std::uint8_t on,
                                             std::uint8_t off) {
    return Sim().FT_SetFlowControl(h, f, on, off);
}
LK_STANDIN_EXPORT FtStatus FT_ResetPort(FtHandle h) {
    return Sim().FT_ResetPort(h);
}
LK_STANDIN_EXPORT FtStatus FT_GetDeviceInfo(FtHandle h, FtDword* t, FtDword* i, char* s, char* d,
                                            void* r) {
    return Sim().FT_GetDeviceInfo(h, t, i, s, d, r);
}
// The event pointer is passed through as given, so the simulation signals the handle the caller
// supplied.
LK_STANDIN_EXPORT FtStatus FT_SetEventNotification(FtHandle h, FtDword m, void* e) {
    return Sim().FT_SetEventNotification(h, m, e);
}
LK_STANDIN_EXPORT FtStatus FT_GetStatus(FtHandle h, FtDword* r, FtDword* t, FtDword* e) {
    return Sim().FT_GetStatus(h, r, t, e);
}
LK_STANDIN_EXPORT FtStatus FT_SetBaudRate(FtHandle h, FtDword b) {
    return Sim().FT_SetBaudRate(h, b);
}
LK_STANDIN_EXPORT FtStatus FT_GetDriverVersion(FtHandle h, FtDword* v) {
    return Sim().FT_GetDriverVersion(h, v);
}
// The incomplete build must still resolve this entry, which is checked before the missing one.
LK_STANDIN_EXPORT FtStatus FT_GetLibraryVersion(FtDword* v) {
    return Sim().FT_GetLibraryVersion(v);
}
#ifndef LK_STANDIN_WITHOUT_CYCLE_PORT
// Left out when LK_STANDIN_WITHOUT_CYCLE_PORT is defined; loading that build fails here, and
// FT_EE_Read stays unresolved along with FT_CyclePort.
LK_STANDIN_EXPORT FtStatus FT_CyclePort(FtHandle h) {
    return Sim().FT_CyclePort(h);
}
#endif
LK_STANDIN_EXPORT FtStatus FT_SetLatencyTimer(FtHandle h, std::uint8_t t) {
    return Sim().FT_SetLatencyTimer(h, t);
}
LK_STANDIN_EXPORT FtStatus FT_GetLatencyTimer(FtHandle h, std::uint8_t* t) {
    return Sim().FT_GetLatencyTimer(h, t);
}
LK_STANDIN_EXPORT FtStatus FT_SetUSBParameters(FtHandle h, FtDword i, FtDword o) {
    return Sim().FT_SetUSBParameters(h, i, o);
}
// User-area reads, size and writes all reach the simulated EEPROM, so the name the board reads is
// the one the simulation holds.
LK_STANDIN_EXPORT FtStatus FT_EE_UARead(FtHandle h, std::uint8_t* d, FtDword n, FtDword* r) {
    return Sim().FT_EE_UARead(h, d, n, r);
}
LK_STANDIN_EXPORT FtStatus FT_EE_UASize(FtHandle h, FtDword* s) {
    return Sim().FT_EE_UASize(h, s);
}
LK_STANDIN_EXPORT FtStatus FT_EE_UAWrite(FtHandle h, std::uint8_t* d, FtDword n) {
    return Sim().FT_EE_UAWrite(h, d, n);
}
// Whole-EEPROM programming and reading go to the simulation as well, so the complete build
// resolves every entry in the table.
LK_STANDIN_EXPORT FtStatus FT_EE_Program(FtHandle h, FtProgramData* d) {
    return Sim().FT_EE_Program(h, d);
}
LK_STANDIN_EXPORT FtStatus FT_EE_Read(FtHandle h, FtProgramData* d) {
    return Sim().FT_EE_Read(h, d);
}
