// On the simulated kit: an exported script, compiled and run, leaves the device's registers as
// Write All leaves them, and the board tells the bus log every register access in order.
#include "board/CLK3100Brd.h"
#include "device/ReadOnlyBlock.h"
#include "script/ScriptSession.h"
#include "settings/BusLog.h"
#include "settings/DeviceCompare.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsSamples.h"
#include "sim/Kit.h"
#include "sim/TargetDevice.h"
#include "support/ScriptUi.h"
#include "support/SimKitBoot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace lk::settings {
namespace {

namespace fs = std::filesystem;

// Each test boots a simulated kit with pacing off, a standard device on header 1, and the variant
// under test on header 2. The sleep function does nothing, so board waits return at once.
class SettingsOnKit : public ::testing::TestWithParam<std::uint8_t> {
protected:
    void SetUp() override {
        setenv("LK3100_DRIVER", "sim", 1);
        setenv("LK3100_SIM", ("pace=off,header1=standard,header2=" + SimName()).c_str(), 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        board.SetSleepFunction([](unsigned) {});
        lk::test::OpenAndBootSimKit(board, kit);
        // A failed boot leaves the test aborted, so the temporary folder is not made.
        if (HasFatalFailure()) {
            return;
        }
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        unsetenv("LK3100_SIM");
    }
    // Code 0 is passed to the simulator as "standard". Other codes use their VariantName text.
    std::string SimName() const { return GetParam() == 0 ? "standard" : *VariantName(GetParam()); }
    // Every register of the device on header 2 that Write All writes, as the device holds it.
    std::vector<std::uint16_t> Held(const std::vector<WriteStep>& steps) {
        std::vector<std::uint16_t> values;
        for (const WriteStep& step : steps) {
            // Reads the simulated device's register state directly, without bus traffic. One value
            // is kept per step, so an address written twice appears twice.
            values.push_back(kit->Device(2).Register(step.write.address));
        }
        return values;
    }

    void WriteAll(const std::vector<WriteStep>& steps) {
        for (const WriteStep& step : steps) {
            // The step's width picks the board call. An 8-bit step sends only the low byte of its
            // value.
            ASSERT_TRUE(step.write.widthBits == 16
                            ? board.WriteRegister16(step.write.address, step.write.value, 2)
                            : board.WriteRegister8(step.write.address,
                                                   static_cast<std::uint8_t>(step.write.value), 2));
        }
    }
    // What Read Reg reads, by address.
    std::map<std::uint8_t, std::uint16_t> ReadBlock() {
        std::map<std::uint8_t, std::uint16_t> values;
        // Reads each register of the read-only block for the variant's form over the bus. 8-bit
        // results are widened into the same map, keyed by address.
        for (const device::RegisterRead& read :
             device::ReadOnlyBlockOrder(device::FormOfVariant(GetParam()))) {
            std::uint16_t value = 0;
            std::uint8_t byte = 0;
            EXPECT_TRUE(read.widthBits == 16 ? board.ReadRegister16(read.address, value, 2)
                                             : board.ReadRegister8(read.address, byte, 2));
            values[read.address] = read.widthBits == 16 ? value : byte;
        }
        return values;
    }

    fs::path folder = fs::temp_directory_path() / ("lk-settings-kit-" + std::to_string(getpid()));
    CLK3100Brd board;
    std::shared_ptr<sim::Kit> kit;
};

TEST_P(SettingsOnKit, ExportedScriptWritesWhatWriteAllWrites) {
    const RegisterSettings settings = test::SampleSettings(GetParam());
    const auto steps = *WriteAllSteps(settings);
    std::vector<std::uint16_t> expected;
    for (const WriteStep& step : steps) {
        expected.push_back(step.write.value);
    }
    // Registers written twice hold the last value.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (std::size_t j = i + 1; j < steps.size(); ++j) {
            if (steps[j].write.address == steps[i].write.address) {
                expected[i] = steps[j].write.value;
            }
        }
    }
    // Without this, a device already holding the settings would pass without the script doing
    // anything.
    ASSERT_NE(Held(steps), expected) << "the device must start elsewhere";

    std::ofstream(folder / "setup.pes") << *ExportScript(settings) << "  stop\n";
    lk::test::UiQueue ui;
    lk::test::ScriptedView view;
    script::ScriptSession session{board, view, ui.Dispatcher()};
    // The second argument is the folder the script runs in, given with a trailing slash.
    session.Run((folder / "setup.pes").string(), folder.string() + "/");
    // Pumps queued UI work until the session has stopped and has produced at least one result
    // line. The test fails if that never happens.
    ASSERT_TRUE(ui.RunUntil([&] {
        const auto& lines = session.results().lines();
        return !session.controls().running && !lines.empty();
    }));
    EXPECT_EQ(session.results().lines().back(), "Script finished");
    EXPECT_EQ(Held(steps), expected);
    // The header of the settings: nothing reached the device on header 1.
    EXPECT_EQ(kit->Device(1).Register(0x11), 0);
}

TEST_P(SettingsOnKit, BusLogHoldsEveryAccessInOrder) {
    BusLog log;
    // Every board access, successful or not, becomes one log entry carrying the board's header,
    // width and result.
    board.SetAccessObserver([&log](const RegisterAccess& a) {
        log.AddAccess(a.write ? BusEvent::Write : BusEvent::Read, a.header, a.address, a.value,
                      a.widthBits, a.succeeded);
    });
    const auto steps = *WriteAllSteps(test::SampleSettings(GetParam()));
    WriteAll(steps);
    std::uint8_t gen = 0;
    ASSERT_TRUE(board.ReadRegister8(0xE1, gen, 2));
    const auto entries = log.Entries();
    // One entry per write plus the single read: the board must log nothing else, and nothing
    // twice.
    ASSERT_EQ(entries.size(), steps.size() + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(entries[i].event, BusEvent::Write);
        EXPECT_EQ(entries[i].header, 2);
        EXPECT_EQ(entries[i].address, steps[i].write.address);
        EXPECT_EQ(entries[i].value, steps[i].write.value);
        EXPECT_EQ(entries[i].widthBits, steps[i].write.widthBits);
        EXPECT_TRUE(entries[i].succeeded);
    }
    EXPECT_EQ(entries.back().event, BusEvent::Read);
    EXPECT_EQ(entries.back().address, 0xE1);
    EXPECT_EQ(entries.back().value, gen);
    // Read-back $E1 must equal every value Write All wrote to $11.
    for (const WriteStep& step : steps) {
        if (step.write.address == 0x11) {
            EXPECT_EQ(gen, step.write.value);
        }
    }
}

TEST_P(SettingsOnKit, CompareFindsFieldsChangedBehindThePage) {
    const RegisterSettings pages = test::SampleSettings(GetParam());
    const auto steps = *WriteAllSteps(pages);
    WriteAll(steps);
    // Right after Write All, the device and the pages must agree on every field.
    EXPECT_EQ(CompareWithDevice(pages, ReadBlock()).Count(), 0u);

    // Gives the low byte of the first write to an address, or 0 if none writes it.
    const auto written = [&steps](std::uint8_t address) {
        for (const WriteStep& step : steps) {
            if (step.write.address == address) {
                return static_cast<std::uint8_t>(step.write.value);
            }
        }
        return std::uint8_t{0};
    };
    const std::uint8_t gain = written(0x16);
    const std::uint8_t pll = written(0x22);
    // LNA Zo (bit 3 of Rx Gain) and the charge pump, changed as a script would.
    ASSERT_TRUE(board.WriteRegister8(0x16, gain ^ 0x08, 2));
    ASSERT_TRUE(board.WriteRegister8(0x22, pll ^ 0x20, 2));
    const DeviceComparison found = CompareWithDevice(pages, ReadBlock());
    // Only the Rx Gain change appears as a field difference: register $16, field index 2. The $22
    // bit shows up only as a charge pump difference, with the PLL enable and both dividers
    // unchanged.
    EXPECT_EQ(found.fields, (std::vector<FieldDifference>{{0x16, 2}}));
    EXPECT_TRUE(found.chargePumpEnabled);
    EXPECT_FALSE(found.pllEnabled);
    EXPECT_FALSE(found.m);
    EXPECT_FALSE(found.r);
}

INSTANTIATE_TEST_SUITE_P(Variants, SettingsOnKit, ::testing::Values(0, 4, 16),
                         [](const auto& param) { return *VariantName(param.param); });

} // namespace
} // namespace lk::settings
