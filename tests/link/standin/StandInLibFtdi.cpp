// A stand-in for libftdi1, exporting the ftdi_* functions the libftdi provider calls under
// their own names and backed by the simulated kit, so the provider is tested without a board.
// It keeps the bridge's EEPROM as an image of an FT232R's (strings, user area, checksum) and
// models the kernel's serial driver being detached and given back. The lk_standin_* functions
// let tests play it through their own simulated kit and look at and change that state.
#include "link/CUSB.h"
#include "link/D2xx.h"
#include "link/FtdiEeprom.h"
#include "link/SimDriver.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ftdi.h>
#include <mutex>
#include <string>
#include <vector>

using namespace lk;

namespace {

// The driver the bridge is played through: the simulated kit of the program that loaded this
// library when it hands its table over (so its tests see the same kit), else this library's.
// Atomic: the reader thread of a port still open uses it while a test hands the table over.
std::atomic<const DriverTable*> g_driver{nullptr};

const DriverTable& Sim() {
    const DriverTable* driver = g_driver.load();
    return driver != nullptr ? *driver : SimDriverTable();
}

// The one simulated bridge the listing returns.
int g_deviceToken;
auto* const kDevice = reinterpret_cast<libusb_device*>(&g_deviceToken);

std::mutex g_mutex;
std::vector<std::uint8_t> g_eeprom; // the image the chip holds
std::vector<std::uint8_t> g_staged; // what ftdi_set_eeprom_buf gave, written by ftdi_write_eeprom
bool g_kernelDriverAttached = true; // ftdi_sio bound to the interface
int g_detachModeAtOpen = -1;
int g_openFailure = 0; // ftdi_usb_open_dev answers with this when not 0
int g_chipType = TYPE_R;

void PutString(std::vector<std::uint8_t>& image, std::size_t& at, std::size_t pointer,
               const std::string& text) {
    const auto length = static_cast<std::uint8_t>(2 + 2 * text.size());
    image[pointer] = static_cast<std::uint8_t>(at | 0x80);
    image[pointer + 1] = length;
    image[at] = length;
    image[at + 1] = 0x03;
    for (std::size_t i = 0; i < text.size(); ++i) {
        image[at + 2 + 2 * i] = static_cast<std::uint8_t>(text[i]);
    }
    at += length;
}

// An FT232R image: header, the three strings from 0x18, then the user area holding the
// board name the simulated kit was given, then the checksum.
std::vector<std::uint8_t> DefaultImage(const std::uint8_t* name, std::size_t nameLength) {
    std::vector<std::uint8_t> image(0x80, 0);
    image[0x02] = 0x03; // vendor 0x0403
    image[0x03] = 0x04;
    image[0x04] = 0x01; // product 0x6001
    image[0x05] = 0x60;
    std::size_t at = 0x18;
    PutString(image, at, 0x0E, "FTDI");
    PutString(image, at, 0x10, kBoardDescription);
    PutString(image, at, 0x12, "LK000001");
    std::copy_n(name, std::min<std::size_t>(nameLength, 0x7E - at), image.begin() + at);
    StoreEepromChecksum(image);
    return image;
}

FtHandle SimHandle(ftdi_context* ftdi) {
    return reinterpret_cast<FtHandle>(ftdi->usb_dev);
}

int Status(FtStatus status) {
    return status == kFtOk ? 0 : -1;
}

} // namespace

#define LK_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

LK_STANDIN_EXPORT ftdi_context* ftdi_new() {
    auto* ftdi = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
    ftdi->module_detach_mode = AUTO_DETACH_SIO_MODULE;
    ftdi->usb_read_timeout = 5000;
    ftdi->usb_write_timeout = 5000;
    ftdi->error_str = "";
    return ftdi;
}

LK_STANDIN_EXPORT void ftdi_free(ftdi_context* ftdi) {
    std::free(ftdi);
}

LK_STANDIN_EXPORT const char* ftdi_get_error_string(ftdi_context* ftdi) {
    return ftdi->error_str;
}

LK_STANDIN_EXPORT int ftdi_usb_find_all(ftdi_context*, ftdi_device_list** devices, int, int) {
    auto* entry = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
    entry->dev = kDevice;
    *devices = entry;
    return 1;
}

LK_STANDIN_EXPORT void ftdi_list_free(ftdi_device_list** devices) {
    while (*devices != nullptr) {
        ftdi_device_list* next = (*devices)->next;
        std::free(*devices);
        *devices = next;
    }
}

LK_STANDIN_EXPORT int ftdi_usb_get_strings(ftdi_context*, libusb_device* device, char*, int,
                                           char* description, int descriptionLength, char*, int) {
    if (device != kDevice) {
        return -1;
    }
    if (description != nullptr) {
        std::snprintf(description, static_cast<std::size_t>(descriptionLength), "%s",
                      kBoardDescription);
    }
    return 0;
}

LK_STANDIN_EXPORT int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) {
    const std::lock_guard lock(g_mutex);
    g_detachModeAtOpen = ftdi->module_detach_mode;
    if (g_openFailure != 0) {
        ftdi->error_str = "unable to claim usb device. Make sure the default FTDI driver is not "
                          "in use";
        return g_openFailure;
    }
    char description[sizeof kBoardDescription];
    std::memcpy(description, kBoardDescription, sizeof description);
    FtHandle handle = nullptr;
    if (device != kDevice || Sim().FT_OpenEx(description, kFtOpenByDescription, &handle) != kFtOk) {
        ftdi->error_str = "usb device not found";
        return -3;
    }
    ftdi->usb_dev = reinterpret_cast<libusb_device_handle*>(handle);
    ftdi->type = static_cast<ftdi_chip_type>(g_chipType);
    if (ftdi->module_detach_mode != DONT_DETACH_SIO_MODULE) {
        g_kernelDriverAttached = false;
    }
    // A read returns within the latency time, as the chip's status packets make it do.
    Sim().FT_SetTimeouts(handle, 1, 5000);
    if (g_eeprom.empty()) {
        std::uint8_t name[64] = {};
        FtDword read = 0;
        Sim().FT_EE_UARead(handle, name, sizeof name, &read);
        g_eeprom = DefaultImage(name, read);
    }
    return 0;
}

LK_STANDIN_EXPORT int ftdi_usb_close(ftdi_context* ftdi) {
    const std::lock_guard lock(g_mutex);
    if (ftdi->module_detach_mode == AUTO_DETACH_REATACH_SIO_MODULE) {
        g_kernelDriverAttached = true;
    }
    return Status(Sim().FT_Close(SimHandle(ftdi)));
}

LK_STANDIN_EXPORT int ftdi_usb_reset(ftdi_context* ftdi) {
    return Status(Sim().FT_ResetDevice(SimHandle(ftdi)));
}

LK_STANDIN_EXPORT int ftdi_set_baudrate(ftdi_context* ftdi, int baud) {
    return Status(Sim().FT_SetBaudRate(SimHandle(ftdi), static_cast<FtDword>(baud)));
}

LK_STANDIN_EXPORT int ftdi_set_line_property(ftdi_context* ftdi, ftdi_bits_type bits,
                                             ftdi_stopbits_type stop, ftdi_parity_type parity) {
    return Status(Sim().FT_SetDataCharacteristics(SimHandle(ftdi), static_cast<std::uint8_t>(bits),
                                                  static_cast<std::uint8_t>(stop),
                                                  static_cast<std::uint8_t>(parity)));
}

LK_STANDIN_EXPORT int ftdi_setflowctrl(ftdi_context* ftdi, int flow) {
    return Status(Sim().FT_SetFlowControl(SimHandle(ftdi), static_cast<std::uint16_t>(flow), 0, 0));
}

LK_STANDIN_EXPORT int ftdi_setdtr(ftdi_context* ftdi, int state) {
    return Status(state ? Sim().FT_SetDtr(SimHandle(ftdi)) : Sim().FT_ClrDtr(SimHandle(ftdi)));
}

LK_STANDIN_EXPORT int ftdi_setrts(ftdi_context* ftdi, int state) {
    return Status(state ? Sim().FT_SetRts(SimHandle(ftdi)) : Sim().FT_ClrRts(SimHandle(ftdi)));
}

LK_STANDIN_EXPORT int ftdi_set_latency_timer(ftdi_context* ftdi, unsigned char ms) {
    return Status(Sim().FT_SetLatencyTimer(SimHandle(ftdi), ms));
}

LK_STANDIN_EXPORT int ftdi_get_latency_timer(ftdi_context* ftdi, unsigned char* ms) {
    return Status(Sim().FT_GetLatencyTimer(SimHandle(ftdi), ms));
}

LK_STANDIN_EXPORT int ftdi_tciflush(ftdi_context* ftdi) {
    return Status(Sim().FT_Purge(SimHandle(ftdi), kFtPurgeRx));
}

LK_STANDIN_EXPORT int ftdi_tcoflush(ftdi_context* ftdi) {
    return Status(Sim().FT_Purge(SimHandle(ftdi), kFtPurgeTx));
}

LK_STANDIN_EXPORT int ftdi_read_data(ftdi_context* ftdi, unsigned char* buffer, int size) {
    FtDword got = 0;
    const FtStatus status =
        Sim().FT_Read(SimHandle(ftdi), buffer, static_cast<FtDword>(size), &got);
    return status == kFtOk ? static_cast<int>(got) : -1;
}

LK_STANDIN_EXPORT int ftdi_write_data(ftdi_context* ftdi, const unsigned char* buffer, int size) {
    FtDword written = 0;
    const FtStatus status = Sim().FT_Write(SimHandle(ftdi), const_cast<unsigned char*>(buffer),
                                           static_cast<FtDword>(size), &written);
    return status == kFtOk ? static_cast<int>(written) : -1;
}

LK_STANDIN_EXPORT int ftdi_poll_modem_status(ftdi_context* ftdi, unsigned short* status) {
    FtDword value = 0;
    const FtStatus result = Sim().FT_GetModemStatus(SimHandle(ftdi), &value);
    *status = static_cast<unsigned short>(value);
    return Status(result);
}

LK_STANDIN_EXPORT int ftdi_read_eeprom(ftdi_context*) {
    return 0;
}

LK_STANDIN_EXPORT int ftdi_get_eeprom_value(ftdi_context*, ftdi_eeprom_value name, int* value) {
    const std::lock_guard lock(g_mutex);
    if (name != CHIP_SIZE) {
        return -1;
    }
    *value = static_cast<int>(g_eeprom.size());
    return 0;
}

LK_STANDIN_EXPORT int ftdi_get_eeprom_buf(ftdi_context*, unsigned char* buffer, int size) {
    const std::lock_guard lock(g_mutex);
    if (size < static_cast<int>(g_eeprom.size())) {
        return -1;
    }
    std::copy(g_eeprom.begin(), g_eeprom.end(), buffer);
    return 0;
}

LK_STANDIN_EXPORT int ftdi_set_eeprom_buf(ftdi_context*, const unsigned char* buffer, int size) {
    const std::lock_guard lock(g_mutex);
    g_staged.assign(buffer, buffer + size);
    return 0;
}

LK_STANDIN_EXPORT int ftdi_write_eeprom(ftdi_context*) {
    const std::lock_guard lock(g_mutex);
    if (g_staged.size() != g_eeprom.size()) {
        return -1;
    }
    g_eeprom = g_staged;
    return 0;
}

// --- for the tests ---

LK_STANDIN_EXPORT void lk_standin_use_driver(const DriverTable* driver) {
    g_driver = driver;
}

LK_STANDIN_EXPORT void lk_standin_reset(int chipType, int openFailure) {
    const std::lock_guard lock(g_mutex);
    g_eeprom.clear();
    g_staged.clear();
    g_kernelDriverAttached = true;
    g_detachModeAtOpen = -1;
    g_openFailure = openFailure;
    g_chipType = chipType;
}

LK_STANDIN_EXPORT int lk_standin_eeprom(unsigned char* buffer, int size) {
    const std::lock_guard lock(g_mutex);
    const int count = std::min(size, static_cast<int>(g_eeprom.size()));
    std::copy_n(g_eeprom.begin(), count, buffer);
    return count;
}

LK_STANDIN_EXPORT void lk_standin_set_eeprom(const unsigned char* buffer, int size) {
    const std::lock_guard lock(g_mutex);
    g_eeprom.assign(buffer, buffer + size);
}

LK_STANDIN_EXPORT int lk_standin_kernel_driver_attached() {
    const std::lock_guard lock(g_mutex);
    return g_kernelDriverAttached ? 1 : 0;
}

LK_STANDIN_EXPORT int lk_standin_detach_mode_at_open() {
    const std::lock_guard lock(g_mutex);
    return g_detachModeAtOpen;
}
