// The libftdi provider over the stand-in libftdi, which plays the simulated kit: start-up,
// register exchange, the board name in the EEPROM user area, the kernel driver's detach and
// return, the receive event, the causes of a failed open, and which provider is chosen.
#include "board/CLK3100Brd.h"
#include "link/Diagnostics.h"
#include "link/DriverProviders.h"
#include "link/Event.h"
#include "link/FtdiEeprom.h"
#include "support/StandInDrivers.h"

#include <algorithm>
#include <cstdlib>
#include <ftdi.h>
#include <gtest/gtest.h>
#include <optional>

namespace lk {
namespace {

using Image = std::vector<std::uint8_t>;

template <typename Function> Function StandIn(const char* name) {
    auto function = reinterpret_cast<Function>(test::StandInLibFtdiFunction(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

Image StandInEeprom() {
    Image image(0x200);
    const int size = StandIn<int (*)(unsigned char*, int)>("lk_standin_eeprom")(
        image.data(), static_cast<int>(image.size()));
    image.resize(static_cast<std::size_t>(size));
    return image;
}

bool KernelDriverAttached() {
    return StandIn<int (*)()>("lk_standin_kernel_driver_attached")() != 0;
}

// Matches on a substring, so expectations need only name the distinctive part of a cause.
bool AnyCauseContains(const std::vector<std::string>& causes, const std::string& text) {
    return std::any_of(causes.begin(), causes.end(), [&](const std::string& cause) {
        return cause.find(text) != std::string::npos;
    });
}

class LibFtdiProvider : public ::testing::Test {
protected:
    void SetUp() override { Prepare(0); }
    void Prepare(int openFailure) {
        setenv("LK3100_SIM", "pace=off,name=FTDINAME", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        StandIn<void (*)(int, int)>("lk_standin_reset")(TYPE_R, openFailure);
        // Instead of sleeping, the board's sleep waits for bytes to be queued, since pacing is
        // off.
        board.SetSleepFunction([this](unsigned ms) { test::SleepUntilBytesQueued(board, ms); });
        ASSERT_TRUE(board.Link().LoadDriver(test::DriverNamed("libftdi")));
        // Causes reported while loading are thrown away so each test sees only those from its own
        // steps.
        TakeCauses();
    }

    CLK3100Brd board;
};

// While the kit is open the kernel serial driver is detached in the auto detach-and-reattach mode,
// and closing gives the device back to it.
TEST_F(LibFtdiProvider, StartsTheKitAndExchangesRegisters) {
    test::StartKitAndExchangeARegister(board, "FTDINAME");
    EXPECT_EQ(StandIn<int (*)()>("lk_standin_detach_mode_at_open")(),
              AUTO_DETACH_REATACH_SIO_MODULE);
    EXPECT_FALSE(KernelDriverAttached());
    ASSERT_TRUE(board.Link().Close());
    EXPECT_TRUE(KernelDriverAttached()); // given back to the serial driver
}

// The event is handed to the driver, not set by the test, so only the driver's reader can end the
// wait once the boot loader's reply arrives.
TEST_F(LibFtdiProvider, ReaderWakesTheReceiveEvent) {
    ASSERT_TRUE(board.Link().Open());
    Event received;
    ASSERT_EQ(board.Link().SetRxEvent(kFtEventRxChar, received.DriverHandle()), kFtOk);
    const std::uint8_t probe = '?'; // the boot loader answers "OK\r\n"
    ASSERT_EQ(board.Link().Write(&probe, 1, false), WriteResult::WriteDone);
    ASSERT_TRUE(received.Wait(5000));
    std::uint32_t queued = 0;
    ASSERT_TRUE(board.Link().GetRxQueueLength(queued));
    EXPECT_GT(queued, 0u);
}

// The strings end at 0x60, so the name goes to 0x60..0x67; bytes below 0x7E must not move, and the
// checksum word is left out of the comparison because it is expected to change.
TEST_F(LibFtdiProvider, BoardNameIsWrittenWhereTheVendorLibraryReadsIt) {
    ASSERT_TRUE(board.Link().Open());
    const Image before = StandInEeprom();
    std::uint32_t size = 0;
    ASSERT_EQ(board.Link().GetUserAreaSize(size), 0);
    // Header and strings fill 0x00..0x5F; the user area runs to the checksum word at 0x7E.
    EXPECT_EQ(size, 0x1Eu);
    const std::uint8_t name[] = {'N', 'E', 'W', 'N', 'A', 'M', 'E', '1'};
    ASSERT_EQ(board.Link().WriteUserArea(name, sizeof name), 0);
    const Image after = StandInEeprom();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (at >= 0x60 && at < 0x68) {
            EXPECT_EQ(after[at], name[at - 0x60]) << at;
        } else if (at < 0x7E) {
            EXPECT_EQ(after[at], before[at]) << "byte outside the name changed at " << at;
        }
    }
    std::string why;
    // If the image still locates under the classic layout, the checksum was rewritten to match the
    // new name.
    EXPECT_TRUE(LocateUserArea(after, EepromLayout::Classic, why)) << why; // checksum kept valid
    EXPECT_EQ(board.Link().ReadBoardName(), "NEWNAME1");
}

TEST_F(LibFtdiProvider, UserAreaThatCannotBeLocatedIsNeitherReadNorWritten) {
    ASSERT_TRUE(board.Link().Open());
    const Image blank(0x80, 0xFF);
    StandIn<void (*)(const unsigned char*, int)>("lk_standin_set_eeprom")(blank.data(), 0x80);
    // Preset to a nonzero value so the test shows that a refusal clears it.
    std::uint32_t size = 99;
    EXPECT_NE(board.Link().GetUserAreaSize(size), 0);
    EXPECT_EQ(size, 0u);
    const std::uint8_t name[] = {'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'};
    EXPECT_NE(board.Link().WriteUserArea(name, sizeof name), 0);
    // The blank image must come back byte for byte, so nothing was written.
    EXPECT_EQ(StandInEeprom(), blank);
    EXPECT_TRUE(AnyCauseContains(TakeCauses(), "cannot be found safely"));
}

TEST_F(LibFtdiProvider, FailedOpenNamesTheStepAndLibftdisReason) {
    Prepare(-5);
    EXPECT_FALSE(board.Link().Open());
    const auto causes = TakeCauses();
    EXPECT_TRUE(AnyCauseContains(causes, "libftdi: opening the kit failed: unable to claim"));
    EXPECT_TRUE(AnyCauseContains(causes, "open step FT_OpenEx failed: FT_DEVICE_NOT_OPENED"));
    EXPECT_TRUE(KernelDriverAttached());
}

// Which provider LK3100_DRIVER selects, with the libraries behind the USB providers replaced.
struct ChoiceCase {
    const char* name;
    const char* variable; // null: unset
    const char* d2xxLibrary;
    // The result expected from LoadSelectedDriver.
    bool loads;
    const char* cause; // a reported cause that must appear (empty: none at all)
};

class DriverChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DriverChoice, LoadsTheProviderOrSaysWhyNot) {
    const ChoiceCase& c = GetParam();
    if (c.variable != nullptr) {
        setenv(kDriverVariable, c.variable, 1);
    } else {
        unsetenv(kDriverVariable);
    }
    TakeCauses();
    ProviderLibraries libraries;
    libraries.d2xx = c.d2xxLibrary;
    libraries.libftdi = test::kStandInLibFtdi;
    DriverTable table;
    EXPECT_EQ(LoadSelectedDriver(table, libraries), c.loads);
    const auto causes = TakeCauses();
    // The front cause is streamed only when the expectation fails, and then the list is not empty.
    if (*c.cause == '\0') {
        EXPECT_TRUE(causes.empty()) << causes.front();
    } else {
        EXPECT_TRUE(AnyCauseContains(causes, c.cause)) << (causes.empty() ? "" : causes.front());
    }
    // The variable is cleared again so the next test starts with it unset.
    unsetenv(kDriverVariable);
}

// "sim" and "libftdi" load even though the vendor library is absent; "SIM" is rejected because
// names are matched exactly.
INSTANTIATE_TEST_SUITE_P(
    Variable, DriverChoice,
    ::testing::Values(
        ChoiceCase{"Sim", "sim", "/nonexistent/libftd2xx.so", true, ""},
        ChoiceCase{"Libftdi", "libftdi", "/nonexistent/libftd2xx.so", true, ""},
        ChoiceCase{"UnknownNamesTheChoices", "nonsense", "/nonexistent/libftd2xx.so", false,
                   "LK3100_DRIVER=nonsense is not a driver: use d2xx, libftdi or sim"},
        ChoiceCase{"NamesAreCaseSensitive", "SIM", "/nonexistent/libftd2xx.so", false,
                   "is not a driver"},
        ChoiceCase{"VendorLibraryMissing", "d2xx", "/nonexistent/libftd2xx.so", false,
                   "driver d2xx: /nonexistent/libftd2xx.so"},
        // Unset: the vendor library is tried first; its absence is no error when libftdi loads.
        ChoiceCase{"UnsetFallsBackToLibftdiQuietly", nullptr, "/nonexistent/libftd2xx.so", true,
                   ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// With the variable unset and both libraries absent, the causes name the fallback choice and each
// library's path.
TEST(DriverChoiceUnset, BothLibrariesMissingNamesBoth) {
    unsetenv(kDriverVariable);
    TakeCauses();
    ProviderLibraries libraries;
    libraries.d2xx = "/nonexistent/libftd2xx.so";
    libraries.libftdi = "/nonexistent/libftdi1.so.2";
    DriverTable table;
    EXPECT_FALSE(LoadSelectedDriver(table, libraries));
    const auto causes = TakeCauses();
    EXPECT_TRUE(AnyCauseContains(causes, "driver: libftdi (LK3100_DRIVER unset"));
    EXPECT_TRUE(AnyCauseContains(causes, "driver d2xx: /nonexistent/libftd2xx.so"));
    EXPECT_TRUE(AnyCauseContains(causes, "driver libftdi: /nonexistent/libftdi1.so.2"));
}

} // namespace
} // namespace lk
