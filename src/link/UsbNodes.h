// Looks the kit up in the kernel's USB device tree (sysfs) to say why opening it failed: not
// plugged in, no permission on its device node, the kernel's serial driver bound to it, or
// another program holding it. Used by CUSB::Open when the driver cannot open the board.
#pragma once

#include <string>
#include <vector>

namespace lk {

struct KitUsbNode {
    std::string devicePath;      // /dev/bus/usb/BBB/DDD
    bool accessible = false;     // this user may read and write it
    std::string interfaceDriver; // kernel driver bound to its first interface, or empty
};

inline constexpr char kSysfsUsbDevices[] = "/sys/bus/usb/devices";
inline constexpr char kUsbDeviceNodes[] = "/dev/bus/usb";

// Every USB device whose product string is the kit's description.
std::vector<KitUsbNode> FindKitUsbNodes(const std::string& sysfsRoot = kSysfsUsbDevices,
                                        const std::string& deviceRoot = kUsbDeviceNodes);

// One cause line for each thing in the way (none when nothing explains the failure).
std::vector<std::string> ExplainOpenFailure(const std::vector<KitUsbNode>& nodes);

} // namespace lk
