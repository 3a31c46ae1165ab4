// Why the kit would not open, read from a sysfs tree and device nodes built for each case.
#include "link/UsbNodes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

// Expected causes may contain NODE, which the test replaces with the path of the node it builds.
struct NodeCase {
    const char* name;
    const char* product;
    bool nodeWritable;
    const char* interfaceDriver; // empty: none bound
    std::vector<std::string> causes;
};

class OpenFailure : public ::testing::TestWithParam<NodeCase> {
protected:
    // The kit is device 7 on bus 1, so its node is dev/001/007; the interface directory 1-2:1.0
    // gets a driver link only when the case names one.
    void SetUp() override {
        // Removing first clears a tree left behind by an earlier case that was stopped part-way.
        fs::remove_all(root);
        const fs::path device = root / "sys" / "1-2";
        fs::create_directories(device / "1-2:1.0");
        std::ofstream(device / "product") << GetParam().product << "\n";
        std::ofstream(device / "busnum") << "1\n";
        std::ofstream(device / "devnum") << "7\n";
        fs::create_directories(root / "drivers" / "ftdi_sio");
        fs::create_directories(root / "drivers" / "usbfs");
        if (*GetParam().interfaceDriver != '\0') {
            fs::create_directory_symlink(root / "drivers" / GetParam().interfaceDriver,
                                         device / "1-2:1.0" / "driver");
        }
        fs::create_directories(root / "dev" / "001");
        const fs::path node = root / "dev" / "001" / "007";
        std::ofstream(node) << "";
        // With no permission bits the node cannot be opened by a user other than root.
        fs::permissions(node, GetParam().nodeWritable
                                  ? fs::perms::owner_read | fs::perms::owner_write
                                  : fs::perms::none);
    }
    void TearDown() override { fs::remove_all(root); }

    // The process id in the path keeps runs in separate processes from sharing a tree.
    fs::path root = fs::temp_directory_path() / ("lk-usbnodes-" + std::to_string(getpid()));
};

TEST_P(OpenFailure, NamesItsCause) {
    // Root can open the closed node, so the expected permission cause would not appear.
    if (geteuid() == 0 && !GetParam().nodeWritable) {
        GTEST_SKIP() << "root may open any device node";
    }
    std::vector<std::string> expected;
    // For "no permission on NODE: ..." the four letters are cut out and root/dev/001/007 is put in
    // their place.
    for (const std::string& cause : GetParam().causes) {
        const auto at = cause.find("NODE");
        expected.push_back(at == std::string::npos ? cause
                                                   : cause.substr(0, at) + (root / "dev").string() +
                                                         "/001/007" + cause.substr(at + 4));
    }
    // The scan is pointed at the built tree instead of the real sysfs and device folders.
    const auto nodes = FindKitUsbNodes((root / "sys").string(), (root / "dev").string());
    EXPECT_EQ(ExplainOpenFailure(nodes), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kits, OpenFailure,
    ::testing::Values(
        NodeCase{"NotPluggedIn",
                 "USB Keyboard",
                 true,
                 "",
                 {"no board found: no USB device is called \"LK3100 Evaluation Kit\" (is the kit "
                  "plugged in and powered?)"}},
        NodeCase{"NoPermission",
                 "LK3100 Evaluation Kit",
                 false,
                 "",
                 {"no permission on NODE: install the udev rule"}},
        NodeCase{"KernelDriverBound",
                 "LK3100 Evaluation Kit",
                 true,
                 "ftdi_sio",
                 {"the kernel driver holds the device"}},
        NodeCase{"AnotherProgram",
                 "LK3100 Evaluation Kit",
                 true,
                 "usbfs",
                 {"busy: another program has the kit open"}},
        NodeCase{"NothingInTheWay", "LK3100 Evaluation Kit", true, "", {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Root may open any node, so the case above cannot find a closed one there; the cause line for
// a node this user may not open is checked here whoever runs the tests.
TEST(OpenFailureCauses, ANodeThisUserMayNotOpenAsksForTheUdevRule) {
    // The node is built in memory with its flag false, so the permission cause appears for any
    // user, and it is listed before the kernel-driver cause.
    const std::vector<KitUsbNode> nodes{{"/dev/bus/usb/003/012", false, "ftdi_sio"}};
    EXPECT_EQ(
        ExplainOpenFailure(nodes),
        (std::vector<std::string>{"no permission on /dev/bus/usb/003/012: install the udev rule",
                                  "the kernel driver holds the device"}));
}

} // namespace
} // namespace lk
