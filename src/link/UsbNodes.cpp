/*
 * Explains a failed open from sysfs. FindKitUsbNodes walks the USB device directories and keeps
 * each one whose product file's first line equals the board description. For each it builds the
 * /dev node path from the bus and device numbers, checks read and write access, and reads the name
 * of the driver bound to the first interface. ExplainOpenFailure turns those records into one
 * cause line for each obstacle it recognises.
 */
#include "link/UsbNodes.h"

#include "link/CUSB.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lk {

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file yields an empty string, which matches no product name and makes
// atoi return 0.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::vector<KitUsbNode> FindKitUsbNodes(const std::string& sysfsRoot,
                                        const std::string& deviceRoot) {
    std::vector<KitUsbNode> nodes;
    std::error_code error;
    // The error_code overload makes a missing root end the loop at once, giving an empty list
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(sysfsRoot, error)) {
        const fs::path& device = entry.path();
        if (FirstLine(device / "product") != kBoardDescription) {
            continue;
        }
        const int bus = std::atoi(FirstLine(device / "busnum").c_str());
        const int address = std::atoi(FirstLine(device / "devnum").c_str());
        char node[64];
        // Zero-padded to three digits: bus 1, device 5 gives "/001/005".
        std::snprintf(node, sizeof node, "/%03d/%03d", bus, address);
        KitUsbNode kit;
        kit.devicePath = deviceRoot + node;
        kit.accessible = access(kit.devicePath.c_str(), R_OK | W_OK) == 0;
        // Interface 0 of device directory "1-2" lives at "1-2/1-2:1.0". When the symlink cannot be
        // read, interfaceDriver stays empty and no driver cause is reported.
        const fs::path driver = device / (device.filename().string() + ":1.0") / "driver";
        std::error_code linkError;
        const fs::path target = fs::read_symlink(driver, linkError);
        if (!linkError) {
            kit.interfaceDriver = target.filename().string();
        }
        nodes.push_back(std::move(kit));
    }
    return nodes;
}

// An empty list gives the single not-found line. One node can add both a permission and a driver
// cause, and an accessible node with any other driver adds none.
std::vector<std::string> ExplainOpenFailure(const std::vector<KitUsbNode>& nodes) {
    if (nodes.empty()) {
        return {std::string("no board found: no USB device is called \"") + kBoardDescription +
                "\" (is the kit plugged in and powered?)"};
    }
    std::vector<std::string> causes;
    for (const KitUsbNode& node : nodes) {
        if (!node.accessible) {
            causes.push_back("no permission on " + node.devicePath + ": install the udev rule");
        }
        if (node.interfaceDriver == "ftdi_sio") {
            causes.emplace_back("the kernel driver holds the device");
        } else if (node.interfaceDriver == "usbfs") {
            causes.emplace_back("busy: another program has the kit open");
        }
    }
    return causes;
}

} // namespace lk
