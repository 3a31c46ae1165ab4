/*
 * Serves the D2XX-style driver table from libftdi, which is loaded at run time with dlopen.
 * LoadLibFtdiProvider resolves each listed function into a LibFtdi table, keeps one table per
 * module, publishes it as current and fills the DriverTable with the extern "C" functions below.
 * Opening by description creates a Port around a libftdi context and starts a reader thread. That
 * thread moves bytes from the chip into a bounded queue, signals the registered event and wakes
 * Read. Open ports are listed so they are closed at exit. The user-area calls read the whole
 * EEPROM, locate the area and write it back with a fresh checksum.
 */
#include "link/LibFtdiDriver.h"

#include "link/CUSB.h"
#include "link/Diagnostics.h"
#include "link/Event.h"
#include "link/FtdiEeprom.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <ftdi.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lk {

namespace {

// The libftdi functions the provider calls, resolved by name.
#define LK_LIBFTDI_FUNCTIONS(X)                                                                    \
    X(ftdi_new)                                                                                    \
    X(ftdi_free)                                                                                   \
    X(ftdi_get_error_string)                                                                       \
    X(ftdi_usb_find_all)                                                                           \
    X(ftdi_list_free)                                                                              \
    X(ftdi_usb_get_strings)                                                                        \
    X(ftdi_usb_open_dev)                                                                           \
    X(ftdi_usb_close)                                                                              \
    X(ftdi_usb_reset)                                                                              \
    X(ftdi_set_baudrate)                                                                           \
    X(ftdi_set_line_property)                                                                      \
    X(ftdi_setflowctrl)                                                                            \
    X(ftdi_setdtr)                                                                                 \
    X(ftdi_setrts)                                                                                 \
    X(ftdi_set_latency_timer)                                                                      \
    X(ftdi_get_latency_timer)                                                                      \
    X(ftdi_tciflush)                                                                               \
    X(ftdi_tcoflush)                                                                               \
    X(ftdi_read_data)                                                                              \
    X(ftdi_write_data)                                                                             \
    X(ftdi_poll_modem_status)                                                                      \
    X(ftdi_read_eeprom)                                                                            \
    X(ftdi_get_eeprom_value)                                                                       \
    X(ftdi_get_eeprom_buf)                                                                         \
    X(ftdi_set_eeprom_buf)                                                                         \
    X(ftdi_write_eeprom)

// One pointer per listed libftdi function, typed from libftdi's own declaration; each stays null
// until LoadLibFtdiProvider resolves it.
struct LibFtdi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator name cannot be parenthesised
#define LK_LIBFTDI_MEMBER(name) decltype(&::name) name = nullptr;
    LK_LIBFTDI_FUNCTIONS(LK_LIBFTDI_MEMBER)
#undef LK_LIBFTDI_MEMBER
};

// The table of the module loaded last; each port keeps the table it was opened with.
std::atomic<const LibFtdi*> g_current{nullptr};

// Valid only after a successful LoadLibFtdiProvider has stored a table. The acquire load pairs
// with that release store, so the pointers written before it are seen here.
const LibFtdi& Ftdi() {
    return *g_current.load(std::memory_order_acquire);
}

// D2XX status values this provider returns beyond the common ones.
constexpr FtStatus kFtInsufficientResources = 5;
// Besides these two, status values come from D2xx.h; FtStatusName gives 5 and 17 as
// FT_INSUFFICIENT_RESOURCES and FT_NOT_SUPPORTED.
constexpr FtStatus kFtNotSupported = 17;

// Bytes the provider holds before it stops reading; the chip's own buffer then fills and
// RTS/CTS stalls the board, as with the vendor library's receive buffer.
constexpr std::size_t kRxCapacity = 65536;
// Space is checked only before a read, so the queue can reach kRxCapacity + kReadChunk - 1 bytes:
// at 65535 queued, one more chunk gives 69631.
constexpr int kReadChunk = 4096;

// Owns an open libftdi context and a reader thread. usbRead_ keeps libftdi reads and the receive
// flush apart. mutex_ guards the queue, the flags, the read timeout and the event. arrived_ wakes
// Read, and space_ wakes the reader thread.
class Port {
public:
    // Holds the table it was opened with, so a later provider load does not change the functions
    // this port calls.
    Port(const LibFtdi& ftdi, ftdi_context* context) : ftdi_(ftdi), context_(context) {}

    const LibFtdi& ftdi() const { return ftdi_; }
    ftdi_context* context() { return context_; }

    // Called once, right after construction. The thread uses this Port, so the Port must not be
    // deleted before StopReader has joined it.
    void StartReader() {
        reader_ = std::thread([this] { ReadLoop(); });
    }

    // stop_ is set under mutex_ so the reader's space_ wait sees it. The join then waits for any
    // ftdi_read_data in progress, which returns within the latency time.
    void StopReader() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        space_.notify_all();
        if (reader_.joinable()) {
            reader_.join();
        }
    }

    // Stops the reader and closes the port, which gives the interface back to the kernel's
    // serial driver; libftdi's result of the close.
    int Close() {
        // The reader stops first, so no ftdi_read_data runs on a context that is being closed and
        // freed.
        StopReader();
        const int result = ftdi_.ftdi_usb_close(context_);
        ftdi_.ftdi_free(context_);
        return result;
    }

    // Waits until count bytes are queued or the reader has failed; a timeout of 0 waits without
    // limit. It then hands over whatever is queued, e.g. 4 of 10 bytes at the time-out gives
    // returned 4 and kFtOk.
    FtStatus Read(std::uint8_t* out, FtDword count, FtDword* returned) {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return rx_.size() >= count || failed_; };
        if (readTimeoutMs_ == 0) {
            arrived_.wait(lock, ready);
        } else {
            arrived_.wait_for(lock, std::chrono::milliseconds(readTimeoutMs_), ready);
        }
        const auto taken = static_cast<FtDword>(std::min<std::size_t>(count, rx_.size()));
        std::copy_n(rx_.begin(), taken, out);
        rx_.erase(rx_.begin(), rx_.begin() + taken);
        *returned = taken;
        lock.unlock();
        // A reader stalled at kRxCapacity resumes once bytes are taken.
        space_.notify_all();
        return taken < count && failed_ ? kFtIoError : kFtOk;
    }

    FtDword Queued() {
        const std::lock_guard lock(mutex_);
        return static_cast<FtDword>(rx_.size());
    }

    // Takes usbRead_ and then mutex_; the reader never holds both at once, so this order cannot
    // deadlock with it.
    FtStatus PurgeReceive() {
        int result = 0;
        {
            // libftdi's own read buffer is shared with the reader's calls.
            const std::lock_guard usb(usbRead_);
            result = ftdi_.ftdi_tciflush(context_);
            const std::lock_guard lock(mutex_);
            rx_.clear();
        }
        space_.notify_all();
        return result < 0 ? kFtIoError : kFtOk;
    }

    // Applies from the next Read's wait on.
    void SetReadTimeout(FtDword ms) {
        const std::lock_guard lock(mutex_);
        readTimeoutMs_ = ms;
    }

    // Because the swap happens under mutex_, the reader no longer signals the old event once this
    // returns; a null event or a mask without kFtEventRxChar stops signalling.
    void SetEvent(FtDword mask, FtEventHandle* event) {
        const std::lock_guard lock(mutex_);
        eventMask_ = mask;
        event_ = event;
    }

private:
    // Each ftdi_read_data runs outside mutex_, so Read and Queued are not held up for the latency
    // time. Received bytes are appended and signalled. A negative result marks the port failed,
    // wakes Read, reports the cause and ends the thread.
    void ReadLoop() {
        std::vector<std::uint8_t> chunk(kReadChunk);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // Sleeps while the queue is full until Read, PurgeReceive or StopReader notifies
                // space_.
                space_.wait(lock, [&] { return stop_ || rx_.size() < kRxCapacity; });
                if (stop_) {
                    return;
                }
            }
            int got = 0;
            {
                const std::lock_guard usb(usbRead_);
                // Returns within the chip's latency time when nothing arrives.
                got = ftdi_.ftdi_read_data(context_, chunk.data(), kReadChunk);
            }
            // An empty read loops back through the stop and space check, so StopReader waits at
            // most one latency period.
            if (got == 0) {
                continue;
            }
            {
                const std::lock_guard lock(mutex_);
                if (got < 0) {
                    // Never cleared: every later Read that comes up short returns kFtIoError.
                    failed_ = true;
                } else {
                    rx_.insert(rx_.end(), chunk.begin(), chunk.begin() + got);
                }
                // Signalled under the lock: once SetEvent has replaced the event, its owner may
                // destroy it.
                if ((eventMask_ & kFtEventRxChar) != 0 && event_ != nullptr) {
                    Event::Signal(event_);
                }
            }
            arrived_.notify_all();
            if (got < 0) {
                ReportCause(std::string("libftdi: reading from the kit failed: ") +
                            ftdi_.ftdi_get_error_string(context_));
                return;
            }
        }
    }

    const LibFtdi& ftdi_;
    ftdi_context* context_;
    std::thread reader_;
    std::mutex usbRead_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable space_;
    std::deque<std::uint8_t> rx_;
    // Set once by the reader on a read error.
    bool failed_ = false;
    bool stop_ = false;
    // 0 means Read waits without limit.
    FtDword readTimeoutMs_ = 0;
    FtDword eventMask_ = 0;
    FtEventHandle* event_ = nullptr;
};

// The ports still open. The program never closes its link, so at exit each reader stops
// before the objects it reads through go, and the port is closed, which gives the bridge
// back to the kernel's serial driver.
class OpenPorts {
public:
    // Runs at program exit for each port still listed: Close joins the reader before the context
    // is freed, and then the Port is deleted.
    ~OpenPorts() {
        const std::lock_guard lock(mutex_);
        for (Port* port : ports_) {
            port->Close();
            delete port;
        }
    }
    void Add(Port* port) {
        const std::lock_guard lock(mutex_);
        ports_.push_back(port);
    }
    // FtdiClose removes a port before closing it, so this destructor does not close it a second
    // time.
    void Remove(Port* port) {
        const std::lock_guard lock(mutex_);
        ports_.erase(std::remove(ports_.begin(), ports_.end(), port), ports_.end());
    }

private:
    std::mutex mutex_;
    std::vector<Port*> ports_;
};

// Created on first use and destroyed at exit.
OpenPorts& Ports() {
    static OpenPorts ports;
    return ports;
}

// A handle is the Port pointer itself; only null is rejected, and any other value is taken as a
// Port.
Port* PortOf(FtHandle handle) {
    return static_cast<Port*>(handle);
}

// Declares port in the calling function and returns kFtInvalidHandle for a null handle.
#define LK_PORT_OR_FAIL(handle)                                                                    \
    Port* port = PortOf(handle);                                                                   \
    if (port == nullptr) {                                                                         \
        return kFtInvalidHandle;                                                                   \
    }

// Every negative libftdi code becomes kFtIoError; zero or above is kFtOk.
FtStatus Result(int libftdiResult) {
    return libftdiResult < 0 ? kFtIoError : kFtOk;
}

// Opens the first bridge whose product string is the description. The kernel's serial driver
// is detached for the time the port is open.
FtStatus OpenByDescription(const char* description, FtHandle* handle) {
    const LibFtdi& ftdi = Ftdi();
    ftdi_context* context = ftdi.ftdi_new();
    if (context == nullptr) {
        ReportCause("libftdi: no memory for a device context");
        return kFtInsufficientResources;
    }
    // With this mode libftdi detaches the kernel's serial driver on open and reattaches it on
    // close.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    ftdi_device_list* devices = nullptr;
    // Vendor and product 0: every bridge with one of the maker's standard product ids.
    const int found = ftdi.ftdi_usb_find_all(context, &devices, 0, 0);
    if (found < 0) {
        ReportCause(std::string("libftdi: listing USB devices failed: ") +
                    ftdi.ftdi_get_error_string(context));
        ftdi.ftdi_free(context);
        return kFtDeviceNotFound;
    }
    // Stays kFtDeviceNotFound when no readable product string matches; a bridge whose strings
    // cannot be read is reported and skipped.
    FtStatus status = kFtDeviceNotFound;
    for (ftdi_device_list* device = devices; device != nullptr; device = device->next) {
        char product[128] = {};
        if (ftdi.ftdi_usb_get_strings(context, device->dev, nullptr, 0, product, sizeof product,
                                      nullptr, 0) < 0) {
            ReportCause(std::string("libftdi: a bridge's description cannot be read: ") +
                        ftdi.ftdi_get_error_string(context));
            continue;
        }
        if (std::strcmp(product, description) != 0) {
            continue;
        }
        // Only the first match is tried: if it fails to open, the search stops rather than trying
        // a later bridge with the same description.
        if (ftdi.ftdi_usb_open_dev(context, device->dev) < 0) {
            ReportCause(std::string("libftdi: opening the kit failed: ") +
                        ftdi.ftdi_get_error_string(context));
            status = kFtDeviceNotOpened;
            break;
        }
        status = kFtOk;
        break;
    }
    // The list is freed on every path once listing succeeded. The context is freed on failure and
    // owned by the Port on success.
    ftdi.ftdi_list_free(&devices);
    if (status != kFtOk) {
        ftdi.ftdi_free(context);
        return status;
    }
    auto* port = new Port(ftdi, context);
    port->StartReader();
    Ports().Add(port);
    *handle = port;
    return kFtOk;
}

// Reads the EEPROM image and finds its user area; reports why when it cannot.
struct EepromImage {
    std::vector<std::uint8_t> bytes;
    UserAreaSpan userArea;
};

// Reads the EEPROM into libftdi's buffer, sizes the image from CHIP_SIZE and copies it out. It
// then locates the user area by chip type. A size of zero or less counts as a read failure.
FtStatus ReadEepromImage(Port& port, EepromImage& image) {
    const LibFtdi& ftdi = port.ftdi();
    ftdi_context* context = port.context();
    int size = 0;
    if (ftdi.ftdi_read_eeprom(context) < 0 ||
        ftdi.ftdi_get_eeprom_value(context, CHIP_SIZE, &size) < 0 || size <= 0) {
        ReportCause(std::string("libftdi: reading the bridge's EEPROM failed: ") +
                    ftdi.ftdi_get_error_string(context));
        return kFtEepromReadFailed;
    }
    image.bytes.assign(static_cast<std::size_t>(size), 0);
    if (ftdi.ftdi_get_eeprom_buf(context, image.bytes.data(), size) < 0) {
        ReportCause("libftdi: the EEPROM image cannot be taken");
        return kFtEepromReadFailed;
    }
    // These chip types get the classic layout; any other type is Unknown, which LocateUserArea
    // refuses.
    const bool classic = context->type == TYPE_BM || context->type == TYPE_2232C ||
                         context->type == TYPE_R || context->type == TYPE_2232H ||
                         context->type == TYPE_4232H || context->type == TYPE_232H;
    std::string why;
    const auto area =
        LocateUserArea(image.bytes, classic ? EepromLayout::Classic : EepromLayout::Unknown, why);
    // Unknown layout, size, checksum or string placement all return kFtEepromNotProgrammed.
    if (!area) {
        ReportCause("the board name's place in the EEPROM cannot be found safely: " + why);
        return kFtEepromNotProgrammed;
    }
    image.userArea = *area;
    return kFtOk;
}

extern "C" {

// Only kFtOpenByDescription is accepted, with arg a NUL-terminated product string.
FtStatus FtdiOpenEx(void* arg, FtDword flags, FtHandle* handle) {
    if (flags != kFtOpenByDescription || arg == nullptr || handle == nullptr) {
        return kFtInvalidParameter;
    }
    return OpenByDescription(static_cast<const char*>(arg), handle);
}

FtStatus FtdiOpen(int, FtHandle*) {
    return kFtNotSupported; // only opening by description is used
}

// The port leaves the list, is closed (the reader is joined first) and is deleted, whatever the
// close returns.
FtStatus FtdiClose(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    Ports().Remove(port);
    const int result = port->Close();
    delete port;
    return Result(result);
}

// Number of attached kits (the only form of the listing this program asks for).
FtStatus FtdiListDevices(void* count, void*, FtDword) {
    // Counts bridges whose product string is kBoardDescription. A listing failure gives a count of
    // 0 with kFtOk; the other two arguments are ignored.
    const LibFtdi& ftdi = Ftdi();
    if (count == nullptr) {
        return kFtInvalidParameter;
    }
    ftdi_context* context = ftdi.ftdi_new();
    if (context == nullptr) {
        return kFtInsufficientResources;
    }
    ftdi_device_list* devices = nullptr;
    FtDword kits = 0;
    if (ftdi.ftdi_usb_find_all(context, &devices, 0, 0) >= 0) {
        for (ftdi_device_list* device = devices; device != nullptr; device = device->next) {
            char product[128] = {};
            if (ftdi.ftdi_usb_get_strings(context, device->dev, nullptr, 0, product, sizeof product,
                                          nullptr, 0) >= 0 &&
                std::strcmp(product, kBoardDescription) == 0) {
                ++kits;
            }
        }
        ftdi.ftdi_list_free(&devices);
    }
    ftdi.ftdi_free(context);
    *static_cast<FtDword*>(count) = kits;
    return kFtOk;
}

// A single ftdi_write_data call; *written is what libftdi accepted, bounded by the write timeout
// FtdiSetTimeouts set.
FtStatus FtdiWrite(FtHandle handle, void* buffer, FtDword toWrite, FtDword* written) {
    LK_PORT_OR_FAIL(handle)
    *written = 0;
    const int result = port->ftdi().ftdi_write_data(
        port->context(), static_cast<const unsigned char*>(buffer), static_cast<int>(toWrite));
    if (result < 0) {
        return kFtIoError;
    }
    *written = static_cast<FtDword>(result);
    return kFtOk;
}

FtStatus FtdiRead(FtHandle handle, void* buffer, FtDword toRead, FtDword* returned) {
    LK_PORT_OR_FAIL(handle)
    return port->Read(static_cast<std::uint8_t*>(buffer), toRead, returned);
}

FtStatus FtdiReset(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_usb_reset(port->context()));
}

FtStatus FtdiCyclePort(FtHandle) {
    return kFtNotSupported;
}

// Each mask bit is handled separately; a transmit flush failure overrides the receive result.
FtStatus FtdiPurge(FtHandle handle, FtDword mask) {
    LK_PORT_OR_FAIL(handle)
    FtStatus status = kFtOk;
    if ((mask & kFtPurgeRx) != 0) {
        status = port->PurgeReceive();
    }
    if ((mask & kFtPurgeTx) != 0 && port->ftdi().ftdi_tcoflush(port->context()) < 0) {
        status = kFtIoError;
    }
    return status;
}

// The read timeout goes to the Port for Read; the write timeout goes into the context, where
// ftdi_write_data uses it.
FtStatus FtdiSetTimeouts(FtHandle handle, FtDword readMs, FtDword writeMs) {
    LK_PORT_OR_FAIL(handle)
    port->SetReadTimeout(readMs);
    port->context()->usb_write_timeout = static_cast<int>(writeMs);
    return kFtOk;
}

FtStatus FtdiGetQueueStatus(FtHandle handle, FtDword* rxBytes) {
    LK_PORT_OR_FAIL(handle)
    *rxBytes = port->Queued();
    return kFtOk;
}

// Always kFtOk with no pending transmit bytes and no events.
FtStatus FtdiGetStatus(FtHandle handle, FtDword* rxBytes, FtDword* txBytes, FtDword* events) {
    LK_PORT_OR_FAIL(handle)
    *rxBytes = port->Queued();
    *txBytes = 0; // writes return once the bytes are with the chip
    *events = 0;
    return kFtOk;
}

FtStatus FtdiSetDtr(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_setdtr(port->context(), 1));
}

FtStatus FtdiClrDtr(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_setdtr(port->context(), 0));
}

FtStatus FtdiSetRts(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_setrts(port->context(), 1));
}

FtStatus FtdiClrRts(FtHandle handle) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_setrts(port->context(), 0));
}

FtStatus FtdiGetModemStatus(FtHandle handle, FtDword* status) {
    LK_PORT_OR_FAIL(handle)
    unsigned short value = 0;
    // *status is written even when polling fails, then 0.
    const int result = port->ftdi().ftdi_poll_modem_status(port->context(), &value);
    *status = value; // modem status in the low byte, line status above it, as the vendor's
    return Result(result);
}

FtStatus FtdiSetDataCharacteristics(FtHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity) {
    LK_PORT_OR_FAIL(handle)
    if ((wordLength != 7 && wordLength != 8) || (stopBits != 0 && stopBits != 2) || parity > 4) {
        return kFtInvalidParameter;
    }
    // The vendor's stop-bit values 0 and 2 and parity values 0..4 are libftdi's as well.
    return Result(port->ftdi().ftdi_set_line_property(
        port->context(), static_cast<ftdi_bits_type>(wordLength),
        static_cast<ftdi_stopbits_type>(stopBits), static_cast<ftdi_parity_type>(parity)));
}

// Only none, RTS/CTS and DTR/DSR are accepted, so XON/XOFF is refused; the two character arguments
// are ignored.
FtStatus FtdiSetFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t, std::uint8_t) {
    LK_PORT_OR_FAIL(handle)
    // The vendor's flow values (0, 0x100 RTS/CTS, 0x200 DTR/DSR, 0x400 XON/XOFF) are the
    // request values libftdi sends.
    if (flow != SIO_DISABLE_FLOW_CTRL && flow != SIO_RTS_CTS_HS && flow != SIO_DTR_DSR_HS) {
        return kFtInvalidParameter;
    }
    return Result(port->ftdi().ftdi_setflowctrl(port->context(), flow));
}

// type is libftdi's chip type value, id is 0, serial is empty, and description is always
// kBoardDescription.
FtStatus FtdiGetDeviceInfo(FtHandle handle, FtDword* type, FtDword* id, char* serial,
                           char* description, void*) {
    LK_PORT_OR_FAIL(handle)
    if (type != nullptr) {
        *type = static_cast<FtDword>(port->context()->type);
    }
    if (id != nullptr) {
        *id = 0;
    }
    if (serial != nullptr) {
        serial[0] = '\0';
    }
    if (description != nullptr) {
        std::strcpy(description, kBoardDescription);
    }
    return kFtOk;
}

// event must be the record from Event::DriverHandle, since the reader calls Event::Signal on it.
FtStatus FtdiSetEventNotification(FtHandle handle, FtDword mask, void* event) {
    LK_PORT_OR_FAIL(handle)
    port->SetEvent(mask, static_cast<FtEventHandle*>(event));
    return kFtOk;
}

FtStatus FtdiSetBaudRate(FtHandle handle, FtDword baud) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_set_baudrate(port->context(), static_cast<int>(baud)));
}

// Both version calls report 0.
FtStatus FtdiGetDriverVersion(FtHandle, FtDword* version) {
    *version = 0;
    return kFtOk;
}

FtStatus FtdiGetLibraryVersion(FtDword* version) {
    *version = 0;
    return kFtOk;
}

FtStatus FtdiSetLatencyTimer(FtHandle handle, std::uint8_t ms) {
    LK_PORT_OR_FAIL(handle)
    return Result(port->ftdi().ftdi_set_latency_timer(port->context(), ms));
}

FtStatus FtdiGetLatencyTimer(FtHandle handle, std::uint8_t* ms) {
    LK_PORT_OR_FAIL(handle)
    unsigned char value = 0;
    const int result = port->ftdi().ftdi_get_latency_timer(port->context(), &value);
    *ms = value;
    return Result(result);
}

FtStatus FtdiSetUSBParameters(FtHandle, FtDword, FtDword) {
    return kFtOk; // libftdi chooses its own transfer sizes
}

// Reads the whole EEPROM on each call; *size stays 0 when the area cannot be located.
FtStatus FtdiUserAreaSize(FtHandle handle, FtDword* size) {
    LK_PORT_OR_FAIL(handle)
    *size = 0;
    EepromImage image;
    const FtStatus status = ReadEepromImage(*port, image);
    if (status == kFtOk) {
        *size = static_cast<FtDword>(image.userArea.size);
    }
    return status;
}

FtStatus FtdiUserAreaRead(FtHandle handle, std::uint8_t* data, FtDword length, FtDword* read) {
    LK_PORT_OR_FAIL(handle)
    *read = 0;
    EepromImage image;
    const FtStatus status = ReadEepromImage(*port, image);
    if (status != kFtOk) {
        return status;
    }
    // e.g. length 64 with a 0x42-byte area copies 64; a longer request stops at the area's end.
    const std::size_t count = std::min<std::size_t>(length, image.userArea.size);
    std::copy_n(image.bytes.begin() + static_cast<std::ptrdiff_t>(image.userArea.offset), count,
                data);
    *read = static_cast<FtDword>(count);
    return kFtOk;
}

FtStatus FtdiUserAreaWrite(FtHandle handle, std::uint8_t* data, FtDword length) {
    LK_PORT_OR_FAIL(handle)
    EepromImage image;
    const FtStatus status = ReadEepromImage(*port, image);
    if (status != kFtOk) {
        return status;
    }
    // Too long a name is refused before anything is written.
    if (length > image.userArea.size) {
        ReportCause("the board name does not fit the EEPROM's user area");
        return kFtInvalidParameter;
    }
    // Only the user area and the checksum change; every other byte is written back as read.
    std::copy_n(data, length,
                image.bytes.begin() + static_cast<std::ptrdiff_t>(image.userArea.offset));
    // The checksum is recomputed over the whole image after the copy, so the chip accepts the
    // changed area.
    StoreEepromChecksum(image.bytes);
    if (port->ftdi().ftdi_set_eeprom_buf(port->context(), image.bytes.data(),
                                         static_cast<int>(image.bytes.size())) < 0 ||
        port->ftdi().ftdi_write_eeprom(port->context()) < 0) {
        ReportCause(std::string("libftdi: writing the bridge's EEPROM failed: ") +
                    port->ftdi().ftdi_get_error_string(port->context()));
        return kFtEepromWriteFailed;
    }
    return kFtOk;
}

// Programming the whole EEPROM is not offered through this provider.
FtStatus FtdiEepromProgram(FtHandle, FtProgramData*) {
    return kFtNotSupported;
}

// Used only to check that the EEPROM can be read.
FtStatus FtdiEepromRead(FtHandle handle, FtProgramData*) {
    // The FtProgramData argument is ignored.
    LK_PORT_OR_FAIL(handle)
    return port->ftdi().ftdi_read_eeprom(port->context()) < 0 ? kFtEepromReadFailed : kFtOk;
}

} // extern "C"

// One table per module, kept for the life of the program: ports opened through an earlier load
// go on reading through theirs while the provider is loaded again.
const LibFtdi& Keep(void* module, const LibFtdi& functions) {
    // Keyed by module handle: the first table stored for a module is kept, and later loads of the
    // same module get it back unchanged. Tables are never freed, so ports keep valid references.
    static std::mutex mutex;
    static std::map<void*, std::unique_ptr<const LibFtdi>> tables;
    const std::lock_guard lock(mutex);
    auto& table = tables[module];
    if (!table) {
        table = std::make_unique<const LibFtdi>(functions);
    }
    return *table;
}

} // namespace

// RTLD_NOW binds every symbol at load. Any function missing reports which one and returns false,
// leaving both table and g_current unchanged.
bool LoadLibFtdiProvider(const char* library, DriverTable& table) {
    void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        ReportCause(std::string("driver libftdi: ") + dlerror());
        return false;
    }
    LibFtdi functions;
#define LK_LIBFTDI_RESOLVE(name)                                                                   \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(module, #name));             \
    if (functions.name == nullptr) {                                                               \
        ReportCause(std::string("driver libftdi: ") + library + " lacks " #name);                  \
        return false;                                                                              \
    }
    LK_LIBFTDI_FUNCTIONS(LK_LIBFTDI_RESOLVE)
#undef LK_LIBFTDI_RESOLVE
    g_current.store(&Keep(module, functions), std::memory_order_release);

    // Any entry point not assigned below stays null.
    table = DriverTable{};
    table.FT_Write = FtdiWrite;
    table.FT_Read = FtdiRead;
    table.FT_Open = FtdiOpen;
    table.FT_OpenEx = FtdiOpenEx;
    table.FT_Close = FtdiClose;
    table.FT_ListDevices = FtdiListDevices;
    table.FT_ResetDevice = FtdiReset;
    table.FT_Purge = FtdiPurge;
    table.FT_SetTimeouts = FtdiSetTimeouts;
    table.FT_GetQueueStatus = FtdiGetQueueStatus;
    table.FT_SetDtr = FtdiSetDtr;
    table.FT_ClrDtr = FtdiClrDtr;
    table.FT_SetRts = FtdiSetRts;
    table.FT_ClrRts = FtdiClrRts;
    table.FT_GetModemStatus = FtdiGetModemStatus;
    table.FT_SetDataCharacteristics = FtdiSetDataCharacteristics;
    table.FT_SetFlowControl = FtdiSetFlowControl;
    // FT_ResetPort and FT_ResetDevice both reset through ftdi_usb_reset.
    table.FT_ResetPort = FtdiReset;
    table.FT_GetDeviceInfo = FtdiGetDeviceInfo;
    table.FT_SetEventNotification = FtdiSetEventNotification;
    table.FT_GetStatus = FtdiGetStatus;
    table.FT_SetBaudRate = FtdiSetBaudRate;
    table.FT_GetDriverVersion = FtdiGetDriverVersion;
    table.FT_GetLibraryVersion = FtdiGetLibraryVersion;
    table.FT_CyclePort = FtdiCyclePort;
    table.FT_SetLatencyTimer = FtdiSetLatencyTimer;
    table.FT_GetLatencyTimer = FtdiGetLatencyTimer;
    table.FT_SetUSBParameters = FtdiSetUSBParameters;
    table.FT_EE_UARead = FtdiUserAreaRead;
    table.FT_EE_UASize = FtdiUserAreaSize;
    table.FT_EE_UAWrite = FtdiUserAreaWrite;
    table.FT_EE_Program = FtdiEepromProgram;
    table.FT_EE_Read = FtdiEepromRead;
    return true;
}

} // namespace lk
