// CUSB and CLK3100Brd over the simulated-kit provider: the whole host stack as the program
// uses it, against the model of the board and the devices on its headers.
#include "board/BootLoader.h"
#include "board/CLK3100Brd.h"
#include "link/SimDriver.h"
#include "sim/Kit.h"
#include "sim/TargetDevice.h"
#include "support/RecordingNotifier.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace lk {
namespace {

// Each test drives the host stack, CLK3100Brd and its Link, against the simulated kit chosen
// through environment variables. ActiveSimKit then exposes the same kit model, so a test can check
// device state directly as well as through the board's reads, and can act as the operator, for
// example by pressing reset.
class SimKit : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit and its firmware are chosen through the environment, so these are set before any
        // test reaches LoadDriver, Open or BootFirmware; ForeignFirmwareDoesNotStart overrides the
        // firmware path before its own Open.
        setenv("LK3100_DRIVER", "sim", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        // The recording notifier keeps every user-facing message, so tests can assert that none
        // was raised or read the last one.
        board.SetNotifier(&notifier);
        // The no-op sleep keeps the board's waits from costing time; StrayByteAtTheResetStillBoots
        // installs its own to count the 300 ms waits.
        board.SetSleepFunction([](unsigned) {});
    }
    void TearDown() override {
        // Clears the kit options and firmware path so one test's values do not reach the next.
        unsetenv("LK3100_SIM");
        unsetenv("LK3100_FIRMWARE");
    }

    // Opens a kit with these options (pace=off added) at the boot rate.
    void Open(const std::string& options = "") {
        // "pace=off" always comes first and makes the kit answer at once: Open("header2=plus4")
        // sets LK3100_SIM to "pace=off,header2=plus4", and Open() sets it to just "pace=off".
        setenv("LK3100_SIM", ("pace=off" + (options.empty() ? "" : "," + options)).c_str(), 1);
        ASSERT_TRUE(board.Link().LoadDriver());
        ASSERT_TRUE(board.Link().Open());
        // Re-read on every Open, so a test that opens twice in a row inspects the kit it opened
        // last.
        kit = ActiveSimKit();
        ASSERT_NE(kit, nullptr);
    }
    // What the start-up does before the pages may talk to the board.
    void Start(const std::string& options = "") {
        Open(options);
        // Start demands that the loader answer at once, with no DisplayDialog, so kits that need a
        // reset press use Open and Probe directly.
        ASSERT_EQ(Probe(), std::vector<BootReport>{BootReport::LoaderReady});
        // Firmware boot comes before the speed change; CommandsWithoutHighSpeedAreLost shows
        // register commands fail until SetHighSpeed.
        ASSERT_TRUE(board.BootFirmware());
        ASSERT_TRUE(board.Link().SetHighSpeed());
    }
    std::vector<BootReport> Probe() {
        std::vector<BootReport> reports;
        // Reports are collected in the order the probe emits them; a nonzero stop ends the probe
        // even if the loader never answers.
        RunBootLoaderProbe(board, stop, [&](BootReport r) { reports.push_back(r); });
        return reports;
    }
    // A failed read records a non-fatal failure and returns 0, so the test goes on to its other
    // checks.
    std::uint8_t Read8(std::uint8_t address, std::uint8_t header) {
        std::uint8_t value = 0;
        EXPECT_TRUE(board.ReadRegister8(address, value, header));
        return value;
    }

    CLK3100Brd board;
    test::RecordingNotifier notifier;
    // Null until Open succeeds.
    std::shared_ptr<sim::Kit> kit;
    // Atomic because the probe polls it while a sleep callback may set it.
    std::atomic<int> stop{0};
};

// A $11 write on each header reads back through $E1 on that same header only, so the two headers
// keep separate state; the 16-bit write reaches the plus16 device on header 2.
TEST_F(SimKit, RegistersOnBothHeaders) {
    Start("header1=standard,header2=plus16");
    ASSERT_TRUE(board.WriteRegister8(0x11, 0x5A, 1));
    ASSERT_TRUE(board.WriteRegister8(0x11, 0xA5, 2));
    EXPECT_EQ(Read8(0xE1, 1), 0x5A);
    EXPECT_EQ(Read8(0xE1, 2), 0xA5);
    ASSERT_TRUE(board.WriteRegister16(0x17, 0x3F1F, 2));
    std::uint16_t word = 0;
    ASSERT_TRUE(board.ReadRegister16(0xE7, word, 2));
    EXPECT_EQ(word, 0x3F1F);
    // The kit model's own registers must agree with what the board read back.
    EXPECT_EQ(kit->Device(1).Register(0x11), 0x5A);
    EXPECT_EQ(kit->Device(2).Register(0x17), 0x3F1F);
    EXPECT_TRUE(notifier.messages.empty());
}

// $D2 on header 2 reports the variant fitted there: standard 0x00, plus4 0x04, plus16 0x10, none
// 0xFF; header 1 stays standard, so it reads 0x00 every time.
TEST_F(SimKit, VariantBitsOfD2) {
    struct Case {
        const char* header;
        std::uint8_t d2;
    };
    const Case cases[] = {{"standard", 0x00}, {"plus4", 0x04}, {"plus16", 0x10}, {"none", 0xFF}};
    for (const auto& c : cases) {
        // Each case reopens the kit with a different header2 option.
        Start(std::string("header1=standard,header2=") + c.header);
        EXPECT_EQ(Read8(0xD2, 2), c.d2) << c.header;
        EXPECT_EQ(Read8(0xD2, 1), 0x00);
    }
}

// Writes $20 to $24 on header 1 in that order, then compares $D2 and the model's lock state. As
// the table's notes show, R is $24:$23 as high:low bytes, so 0x1F,0x40 gives 8000. ChargePumpOff
// differs from Locks896MHz only in $22 (0x81 against 0xA1) and loses the lock.
TEST_F(SimKit, LockBitFollowsTheDividerWrite) {
    struct Case {
        const char* name;
        std::uint8_t r20, r21, r22, r23, r24;
        std::uint8_t d2;
    };
    const Case cases[] = {
        {"Locks896MHz", 0x00, 0x18, 0xA1, 0x00, 0x06, 0xE1},
        {"ChargePumpOff", 0x00, 0x18, 0x81, 0x00, 0x06, 0x81},
        {"Locks172MHz", 0x00, 0x18, 0xA1, 0x40, 0x1F, 0xE1}, // R = 8000
        {"Below100MHz", 0x00, 0x18, 0xA1, 0xFF, 0x7F, 0xA1}, // R = 32767: 42 MHz
        {"NoReference", 0x00, 0x18, 0xA1, 0x00, 0x00, 0xA1}, // R = 0
    };
    // One start serves every case; each case rewrites all five registers.
    Start();
    for (const auto& c : cases) {
        for (const auto& [address, value] : {std::pair<std::uint8_t, std::uint8_t>{0x20, c.r20},
                                             {0x21, c.r21},
                                             {0x22, c.r22},
                                             {0x23, c.r23},
                                             {0x24, c.r24}}) {
            ASSERT_TRUE(board.WriteRegister8(address, value, 1));
        }
        // Bit 0x40 of the expected $D2 is the lock flag: 0xE1 has it, so locked is true, while
        // 0xA1 and 0x81 do not.
        const bool locked = (c.d2 & 0x40) != 0;
        EXPECT_EQ(Read8(0xD2, 1), c.d2) << c.name;
        EXPECT_EQ(kit->Device(1).PllLocked(), locked) << c.name;
    }
}

// A $10 write clears only header 1's $11 read-back, and HardwareReset acts only on the header
// named.
TEST_F(SimKit, GeneralAndHardwareReset) {
    Start("header2=plus4");
    for (const std::uint8_t header : {1, 2}) {
        ASSERT_TRUE(board.WriteRegister8(0x11, 0x33, header));
    }
    ASSERT_TRUE(board.WriteRegister8(0x10, 0x00, 1));
    EXPECT_EQ(Read8(0xE1, 1), 0x00);
    EXPECT_EQ(Read8(0xE1, 2), 0x33);
    // $13 is set to a known value so each hardware reset shows whether it reached header 1.
    ASSERT_TRUE(board.WriteRegister8(0x13, 0x11, 1));
    ASSERT_TRUE(board.HardwareReset(2));
    EXPECT_EQ(Read8(0xE1, 2), 0x00);
    EXPECT_EQ(Read8(0xE3, 1), 0x11); // header 1 was not reset
    ASSERT_TRUE(board.HardwareReset(1));
    // After its hardware reset, header 1's $E3 reads 0x88, not the 0x11 written before.
    EXPECT_EQ(Read8(0xE3, 1), 0x88);
}

// Board info must match the firmware and buffer sizes the kit reports, and card=yes makes
// QueryCapability succeed. The second Start, on the same board, reopens the link with card=no.
TEST_F(SimKit, BoardInfoCapabilityClockAndMultiplex) {
    Start("card=yes");
    BoardInfo info;
    ASSERT_TRUE(board.GetBoardInfo(info));
    EXPECT_EQ(info.firmwareMajor, 2);
    EXPECT_EQ(info.firmwareMinor, 6);
    EXPECT_EQ(info.commandBufferSize, 4096);
    EXPECT_EQ(info.dataBufferSize, 4096u);
    EXPECT_EQ(info.fileBufferSize, 65536u);
    EXPECT_EQ(info.lastByte, 1);
    EXPECT_TRUE(board.QueryCapability());
    // The clock value reaches the kit unchanged.
    ASSERT_TRUE(board.SetQWireClock(50));
    EXPECT_EQ(kit->QWireClockValue(), 50);
    ASSERT_TRUE(board.SetHeaderMultiplex(1));
    EXPECT_TRUE(kit->HeaderMultiplex());

    Start("card=no");
    EXPECT_FALSE(board.QueryCapability());
    ASSERT_TRUE(board.WriteRegister8(0x11, 1, 1)); // the link is still in step
}

// The name comes from the kit option; user-area calls return 0 on success.
TEST_F(SimKit, BoardNameReadAndWritten) {
    Open("name=BENCH1");
    EXPECT_EQ(board.Link().ReadBoardName(), "BENCH1");
    // Trailing zero bytes are not part of the name, so the name reads back as "AB12".
    const std::uint8_t name[8] = {'A', 'B', '1', '2', 0, 0, 0, 0};
    std::uint32_t size = 0;
    ASSERT_EQ(board.Link().GetUserAreaSize(size), 0);
    EXPECT_EQ(size, 92u);
    ASSERT_EQ(board.Link().WriteUserArea(name, 8), 0);
    EXPECT_EQ(board.Link().ReadBoardName(), "AB12");

    // ua=4 shrinks the user area the kit reports.
    Open("ua=4");
    std::uint32_t small = 0;
    ASSERT_EQ(board.Link().GetUserAreaSize(small), 0);
    EXPECT_EQ(small, 4u);
}

// After the boot but before SetHighSpeed, a register write gets no answer; 100 ms timeouts keep
// the failure quick. The same write succeeds after SetHighSpeed, so the lost command leaves
// nothing to block later ones.
TEST_F(SimKit, CommandsWithoutHighSpeedAreLost) {
    Open();
    ASSERT_EQ(Probe(), std::vector<BootReport>{BootReport::LoaderReady});
    ASSERT_TRUE(board.BootFirmware());
    board.Link().SetTimeouts(100, 100);
    EXPECT_FALSE(board.WriteRegister8(0x11, 1, 1));
    ASSERT_TRUE(board.Link().SetHighSpeed());
    EXPECT_TRUE(board.WriteRegister8(0x11, 1, 1));
}

// With boot=reset the loader stays silent until reset is pressed: the probe first asks for the
// operator's press (DisplayDialog), then reports LoaderReady.
TEST_F(SimKit, BootLoaderWaitsForTheResetButton) {
    Open("boot=reset");
    // The press comes from another thread because Probe blocks until the loader answers or stop is
    // set.
    std::thread operatorHand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kit->PressReset();
    });
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
    operatorHand.join();
    EXPECT_TRUE(board.BootFirmware());
}

// Each 300 ms wait counts as a round: reset is pressed with a stray 0x00 byte in round 2, and the
// probe must see the loader by round 3. Round 8 sets stop, so a probe that never sees the answer
// ends and fails the test.
TEST_F(SimKit, StrayByteAtTheResetStillBoots) {
    Open("boot=reset");
    int rounds = 0;
    board.SetSleepFunction([&](unsigned ms) {
        if (ms != 300) {
            return;
        }
        ++rounds;
        if (rounds == 2) {
            const std::uint8_t stray[] = {0x00};
            kit->PressReset(stray);
        }
        if (rounds == 8) {
            stop = 1; // bounds the probe when the answer is never seen
        }
    });
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
    EXPECT_EQ(rounds, 3);
    EXPECT_TRUE(board.BootFirmware());
}

// The kit presses reset by itself after a delay; the probe still asks for the press first.
TEST_F(SimKit, ResetPressedAfterADelay) {
    Open("boot=reset-after-100");
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
}

// A 3000-byte file of 'x' is not firmware the kit accepts: the boot fails and the user is told
// through the notifier.
TEST_F(SimKit, ForeignFirmwareDoesNotStart) {
    const std::string foreign = std::filesystem::temp_directory_path() / "lk-foreign.bin";
    std::ofstream(foreign, std::ios::binary) << std::string(3000, 'x');
    setenv("LK3100_FIRMWARE", foreign.c_str(), 1);
    Open();
    ASSERT_EQ(Probe(), std::vector<BootReport>{BootReport::LoaderReady});
    EXPECT_FALSE(board.BootFirmware());
    EXPECT_EQ(notifier.messages.back().text, "Error - Unable to load the firmware...");
    std::filesystem::remove(foreign);
}

// plus8 is not a header variant the kit accepts: LoadDriver still succeeds, but Open fails. The
// helper is bypassed because it asserts success.
TEST_F(SimKit, BadKitOptionsFailTheOpen) {
    setenv("LK3100_SIM", "header1=plus8", 1);
    ASSERT_TRUE(board.Link().LoadDriver());
    EXPECT_FALSE(board.Link().Open());
}

// Once the link is closed, both commands fail at once instead of waiting out the timeouts; the
// test allows under one second for both.
TEST_F(SimKit, VanishedKitFailsCommandsAtOnce) {
    Start();
    ASSERT_TRUE(board.Link().Close());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(board.WriteRegister8(0x11, 1, 1));
    std::uint8_t value = 0;
    EXPECT_FALSE(board.ReadRegister8(0xE1, value, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// With 50 ms timeouts, a code the firmware ignores makes the read come back short, and a normal
// write afterwards still succeeds.
TEST_F(SimKit, SilentBoardFailsAtTheTimeOut) {
    Start();
    board.Link().SetTimeouts(50, 50);
    // Draining first ensures the read below can only see a reply to the unknown code.
    board.DrainInput(); // the '\n' of the firmware's answer
    // A code the firmware does not know gets no reply: the read times out.
    const std::uint8_t unknown[] = {0x7E, 0x63};
    ASSERT_EQ(board.Link().Write(unknown, 2, false), WriteResult::WriteDone);
    std::uint8_t byte = 0;
    std::uint32_t received = 0;
    EXPECT_EQ(board.Link().Read(&byte, received, 1, true), ReadResult::ReadShort);
    EXPECT_TRUE(board.WriteRegister8(0x11, 1, 1));
}

} // namespace
} // namespace lk
