// The kit session against the simulated kit: each start-up step's outcome, the variant found on
// the headers, the reset wait, the board-name write, and the divider write's gate.
#include "kit/KitSession.h"

#include "device/ReadOnlyBlock.h"
#include "kit/RegisterTransfer.h"
#include "link/SimDriver.h"
#include "sim/Kit.h"
#include "sim/TargetDevice.h"
#include "support/RecordingNotifier.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace lk {
namespace {

// Each test gets the simulated driver and its firmware image through the environment before
// anything starts, a notifier that records every shown message, and a sleep function that does
// nothing, so the board's waits return at once. TearDown removes all three variables, so one
// test's kit options cannot reach the next.
class KitSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LK3100_DRIVER", "sim", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        kit.SetNotifier(&notifier);
        kit.Board().SetSleepFunction([](unsigned) {});
    }
    void TearDown() override {
        unsetenv("LK3100_SIM");
        unsetenv("LK3100_DRIVER");
        unsetenv("LK3100_FIRMWARE");
    }
    // The kit options always start with "pace=off"; for example, UseKit("name=BENCH7") sets
    // LK3100_SIM to "pace=off,name=BENCH7". Each test calls it before Start or Open.
    static void UseKit(const std::string& options) {
        setenv("LK3100_SIM", ("pace=off," + options).c_str(), 1);
    }

    KitSession kit;
    test::RecordingNotifier notifier;
};

// A header value of 0xFF is what an empty header reads. The variant comes from header 1 when a
// device answers there and from header 2 otherwise. The "plus4,plus16" row shows header 1 winning
// when both answer, and with both empty the session still starts, with variant 0 on header 1.
TEST_F(KitSessionTest, StartFindsTheVariantOnEitherHeader) {
    const struct {
        const char* options;
        std::uint8_t header1Value; // $D2 as read
        std::uint8_t header2Value;
        std::uint8_t variant;
        std::uint8_t startingHeader;
    } cases[] = {
        {"header1=standard", 0x00, 0xFF, 0, 1},
        {"header1=plus4", 0x04, 0xFF, 4, 1},
        {"header1=plus16", 0x10, 0xFF, 16, 1},
        {"header1=none,header2=plus4", 0xFF, 0x04, 4, 2},
        {"header1=none,header2=plus16", 0xFF, 0x10, 16, 2},
        {"header1=none,header2=standard", 0xFF, 0x00, 0, 2},
        {"header1=plus4,header2=plus16", 0x04, 0x10, 4, 1},
        {"header1=none,header2=none", 0xFF, 0xFF, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // A fresh session for each case keeps the previous case's state out. The fixture's sleep
        // function was set only on the fixture's own session, so it is set again here.
        KitSession session;
        session.Board().SetSleepFunction([](unsigned) {});
        UseKit(c.options);
        ASSERT_TRUE(session.Start({}));
        EXPECT_EQ(session.VariantCode(), c.variant);
        EXPECT_TRUE(session.Header(1).read);
        EXPECT_TRUE(session.Header(2).read);
        EXPECT_EQ(session.Header(1).value, c.header1Value);
        EXPECT_EQ(session.Header(2).value, c.header2Value);
        EXPECT_EQ(session.StartingHeader(), c.startingHeader);
        // Whatever the variant, a started kit runs the Q-WIRE clock at its start-up value and the
        // link at the high baud rate.
        const auto simulated = ActiveSimKit();
        ASSERT_NE(simulated, nullptr);
        EXPECT_EQ(simulated->QWireClockValue(), kStartupQWireClock);
        EXPECT_EQ(simulated->BaudRate(), kHighBaudRate);
    }
}

TEST_F(KitSessionTest, StartReadsNameInformationAndCard) {
    UseKit("name=BENCH7,card=yes");
    ASSERT_TRUE(kit.Start({}));
    EXPECT_EQ(kit.Board().BoardName(), "BENCH7");
    EXPECT_TRUE(kit.CardPresent());
    EXPECT_EQ(kit.Info().firmwareMajor, 2);
    EXPECT_EQ(kit.Info().firmwareMinor, 6);
    EXPECT_EQ(kit.Info().commandBufferSize, 4096);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(KitSessionTest, SilentBoardIsWaitedForUntilTheWaiterGivesUp) {
    UseKit("boot=reset");
    ASSERT_TRUE(kit.Open());
    int told = 0;
    int asked = 0;
    // The first callback runs when the board stays silent, and the second is asked whether to keep
    // waiting. It answers false on its fourth call (4 < 4), so the probe stops with ProbeStopped
    // after exactly four questions.
    const KitOutcome outcome = kit.Probe({[&] { ++told; }, [&] { return ++asked < 4; }});
    EXPECT_EQ(outcome.failure, KitFailure::ProbeStopped);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(asked, 4);
}

TEST_F(KitSessionTest, ResetButtonEndsTheWait) {
    UseKit("boot=reset");
    ASSERT_TRUE(kit.Open());
    int told = 0;
    int asked = 0;
    const KitOutcome outcome = kit.Probe({[&] { ++told; },
                                          [&] {
                                              // On the third question the reset button is pressed,
                                              // and the wait ends there without asking again, so
                                              // asked stays 3 and the firmware can then be booted.
                                              if (++asked == 3) {
                                                  ActiveSimKit()->PressReset();
                                              }
                                              return asked < 10;
                                          }});
    EXPECT_TRUE(outcome);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(kit.BootFirmware());
}

TEST_F(KitSessionTest, FailedStepsNameTheirCause) {
    const struct {
        const char* name;
        const char* driver;
        const char* firmware;
        KitFailure failure;
        std::vector<test::ShownMessage> messages;
        const char* cause; // in one of the outcome's cause lines
    } cases[] = {
        {"unknown driver",
         "nonexistent",
         LK_SIM_FIRMWARE,
         KitFailure::DriverNotLoaded,
         {},
         "LK3100_DRIVER=nonexistent is not a driver"},
        {"firmware missing",
         "sim",
         "/nonexistent/LF310026.bin",
         KitFailure::FirmwareNotBooted,
         {{"Error", "Unable to load the firmware..."}},
         "firmware file LF310026.bin not found; tried /nonexistent/LF310026.bin, "},
    };
    // Each case replaces the fixture's driver and firmware variables. The expected cause needs
    // only to appear as a substring of one of the outcome's cause lines. An unknown driver shows
    // no message box, while missing firmware shows one error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KitSession session;
        test::RecordingNotifier seen;
        session.SetNotifier(&seen);
        session.Board().SetSleepFunction([](unsigned) {});
        setenv("LK3100_DRIVER", c.driver, 1);
        setenv("LK3100_FIRMWARE", c.firmware, 1);
        UseKit("header1=standard");
        const KitOutcome outcome = session.Start({});
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(seen.messages, c.messages);
        EXPECT_TRUE(std::any_of(
            outcome.causes.begin(), outcome.causes.end(),
            [&](const std::string& line) { return line.find(c.cause) != std::string::npos; }))
            << ::testing::PrintToString(outcome.causes);
        EXPECT_FALSE(DescribeFailure(c.failure).empty());
    }
}

// The written name is cut to eight characters, so "ABCDEFGHIJ" reads back as "ABCDEFGH", and an
// empty name reads back empty. With a four-byte user area ("ua=4") the write fails with
// UserAreaTooSmall, and the old name stays.
TEST_F(KitSessionTest, NameWriteKeepsEightCharactersAndNeedsRoomForThem) {
    const struct {
        const char* options;
        const char* name;
        KitFailure failure;
        const char* nameReadBack;
    } cases[] = {
        {"name=OLD", "NEWNAME", KitFailure::None, "NEWNAME"},
        {"name=OLD", "ABCDEFGHIJ", KitFailure::None, "ABCDEFGH"},
        {"name=OLD", "", KitFailure::None, ""},
        {"name=OLD,ua=4", "NEWNAME", KitFailure::UserAreaTooSmall, "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.name);
        KitSession session;
        session.Board().SetSleepFunction([](unsigned) {});
        UseKit(c.options);
        ASSERT_TRUE(session.Start({}));
        EXPECT_EQ(session.WriteBoardName(c.name).failure, c.failure);
        ASSERT_TRUE(session.ReadBoardName());
        EXPECT_EQ(session.Board().BoardName(), c.nameReadBack);
    }
}

// The divider write asks its gate before each exchange (the five writes, then each read-back)
// and sends nothing once the gate has said no: the window stops there when its end is asked for.
TEST_F(KitSessionTest, PllDividerWriteSendsNothingAfterItsGateStopsIt) {
    UseKit("header1=plus16");
    ASSERT_TRUE(kit.Start({}));
    sim::TargetDevice& target = ActiveSimKit()->Device(1);
    const std::size_t exchanges = 5 + device::DividerReadBackOrder().size();
    // The gate says yes to its first allowed calls and no after that. Because the refusing call is
    // counted too, the gate is asked allowed + 1 times unless every exchange is allowed. With
    // allowed = 3, for example, it is asked four times, the first three registers take their new
    // values, and the rest keep what they held.
    for (const std::size_t allowed : {std::size_t{0}, std::size_t{3}, std::size_t{5}, exchanges}) {
        SCOPED_TRACE(allowed);
        // The target is reset each round, so registers written in the previous round cannot pass
        // for this round's writes.
        target.PowerOnReset();
        device::RegisterPage2State state = device::PowerOnPage2(true);
        state.comparisonKHz = "10"; // dividers with no zero byte: each write shows
        state.requiredMHz = "100";
        ASSERT_TRUE(device::ApplyCalculation(state).valid);
        state.pllEnabled = true;
        const auto writes = device::DividerWrites(state);
        ASSERT_TRUE(writes);
        // These values are what an unwritten register must still show after a stopped write.
        std::vector<std::uint16_t> before;
        for (const device::RegisterWrite& write : *writes) {
            before.push_back(target.Register(write.address));
        }
        const auto readBackBefore = state.dividerReadBack;
        std::size_t asked = 0;
        const bool written =
            WritePllDividers(kit.Board(), 1, state, [&] { return asked++ < allowed; });
        EXPECT_EQ(written, allowed == exchanges);
        EXPECT_EQ(asked, std::min(allowed + 1, exchanges));
        for (std::size_t i = 0; i < writes->size(); ++i) {
            EXPECT_EQ(target.Register((*writes)[i].address),
                      i < allowed ? (*writes)[i].value : before[i])
                << "write " << i;
        }
        // The read-back in the state changes only when the gate allowed more than the five writes,
        // that is, when at least one read-back exchange ran.
        EXPECT_EQ(state.dividerReadBack != readBackBefore, allowed > 5)
            << "the read-back fills the state only once it is read";
    }
}

} // namespace
} // namespace lk
