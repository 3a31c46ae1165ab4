// CUSB against the scripted driver: port set-up, read and write results, the handshake
// write, the EEPROM user area and the board name.
#include "link/CUSB.h"

#include "link/D2xxLibrary.h"
#include "link/DriverProviders.h"
#include "link/Event.h"
#include "support/RecordingNotifier.h"
#include "support/ScriptedDriver.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace lk {
namespace {

using test::Bytes;
using test::Scripted;

// Scripted() is state shared by every test, so SetUp resets it before loading its table. OpenLink
// clears the calls recorded during Open, so a test sees only its own calls.
class CUSBTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scripted().Reset();
        ASSERT_TRUE(link.LoadDriver(test::ScriptedDriver::Table()));
        link.SetNotifier(&notifier);
    }
    void OpenLink() {
        ASSERT_TRUE(link.Open());
        Scripted().ClearCalls();
    }

    CUSB link;
    test::RecordingNotifier notifier;
};

// Open makes exactly these eight driver calls in this order, leaving the port at 115200 baud with
// 5-second read and write timeouts.
TEST_F(CUSBTest, OpenConfiguresThePortInOrder) {
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(Scripted().calls,
              (std::vector<std::string>{"FT_OpenEx", "FT_SetLatencyTimer", "FT_SetBaudRate",
                                        "FT_SetDataCharacteristics", "FT_SetTimeouts",
                                        "FT_SetFlowControl", "FT_SetRts", "FT_Purge"}));
    EXPECT_EQ(Scripted().baudRate, 115200u);
    EXPECT_EQ(Scripted().readTimeout, 5000u);
    EXPECT_EQ(Scripted().writeTimeout, 5000u);
    EXPECT_TRUE(link.IsOpen());
}

// Each port setting by value: a changed argument anywhere in the start-up fails its row.
struct SettingCase {
    const char* name;
    const char* call;
    std::vector<std::string> arguments; // of every call of that entry point, in order
};

// Each row names one entry point and every argument list it received over Open, SetHighSpeed and
// SetRxEvent. Because SetHighSpeed repeats the baud rate and data-characteristics calls, those
// rows hold two entries, for example "115200" then "3000000".
class PortSetting : public CUSBTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(PortSetting, IsMadeWithTheseArguments) {
    Event rxEvent;
    ASSERT_TRUE(link.Open());
    ASSERT_TRUE(link.SetHighSpeed());
    ASSERT_EQ(link.SetRxEvent(kFtEventRxChar, rxEvent.DriverHandle()), kFtOk);
    EXPECT_EQ(Scripted().ArgumentsOf(GetParam().call), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    OpenAndHighSpeed, PortSetting,
    ::testing::Values(SettingCase{"OpenByDescription", "FT_OpenEx", {"LK3100 Evaluation Kit,2"}},
                      SettingCase{"Latency1ms", "FT_SetLatencyTimer", {"1"}},
                      SettingCase{"BootThenHighBaud", "FT_SetBaudRate", {"115200", "3000000"}},
                      SettingCase{
                          "EightNoParityOneStop", "FT_SetDataCharacteristics", {"8,0,0", "8,0,0"}},
                      SettingCase{"TimeOuts5s", "FT_SetTimeouts", {"5000,5000"}},
                      SettingCase{"RtsCtsWithoutXonXoff", "FT_SetFlowControl", {"0x100,0,0"}},
                      SettingCase{"RtsOnTheOpenedHandle", "FT_SetRts", {"handle"}},
                      SettingCase{"PurgeBothBuffers", "FT_Purge", {"3"}},
                      SettingCase{"ReceiveEventMask", "FT_SetEventNotification", {"1,event"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A failing FT_OpenEx stops Open before any other call. A step that fails after the open returns
// false but leaves IsOpen true, and the failing call is the last one made.
TEST_F(CUSBTest, OpenStopsAtTheFirstFailingStep) {
    Scripted().failOpen = true;
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(Scripted().calls, std::vector<std::string>{"FT_OpenEx"});

    Scripted().failOpen = false;
    Scripted().failCall = "FT_SetTimeouts";
    EXPECT_FALSE(link.Open());
    EXPECT_TRUE(link.IsOpen()); // the handle opened before the failure stays open
    EXPECT_EQ(Scripted().calls.back(), "FT_SetTimeouts");
}

// SetHighSpeed fails when the data-characteristics call after the baud change fails, not only when
// the baud change does.
TEST_F(CUSBTest, SetHighSpeedSwitchesTo3Mbaud) {
    OpenLink();
    ASSERT_TRUE(link.SetHighSpeed());
    EXPECT_EQ(Scripted().baudRate, 3000000u);
    Scripted().failCall = "FT_SetDataCharacteristics";
    EXPECT_FALSE(link.SetHighSpeed());
}

// A read that does not wait takes nothing unless the whole count is already queued: asking for 4
// of 3 queued bytes returns ReadNotQueued, sets received to 0 and leaves the queue as it was.
// Asking for 3 then takes all of them.
TEST_F(CUSBTest, NonWaitingReadLeavesTooFewBytesQueued) {
    OpenLink();
    Scripted().Preload({1, 2, 3});
    std::uint8_t block[4] = {};
    std::uint32_t received = 99;
    EXPECT_EQ(link.Read(block, received, 4, false), ReadResult::ReadNotQueued);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(Scripted().rx.size(), 3u);
    EXPECT_EQ(link.Read(block, received, 3, false), ReadResult::ReadComplete);
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(block[2], 3);
}

// A read that waits returns what did arrive, one byte of three here, as ReadShort with the count
// set to match.
TEST_F(CUSBTest, WaitingReadReportsAShortRead) {
    OpenLink();
    Scripted().Preload({7});
    std::uint8_t block[3] = {};
    std::uint32_t received = 0;
    EXPECT_EQ(link.Read(block, received, 3, true), ReadResult::ReadShort);
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(block[0], 7);
}

// A failing queue-status call and a failing read call both give ReadFailed, and a failing read
// call does so whether or not the read waits.
TEST_F(CUSBTest, DriverFailuresFailTheRead) {
    OpenLink();
    Scripted().Preload({1, 2});
    std::uint8_t block[2] = {};
    std::uint32_t received = 0;
    Scripted().failStatus = true;
    EXPECT_EQ(link.Read(block, received, 1, false), ReadResult::ReadFailed);
    Scripted().failStatus = false;
    Scripted().failReads = true;
    EXPECT_EQ(link.Read(block, received, 1, false), ReadResult::ReadFailed);
    EXPECT_EQ(link.Read(block, received, 1, true), ReadResult::ReadFailed);
}

// When the driver writes only one byte of the two, the result is WriteFailed, and the expected
// single byte confirms what reached the board. The empty mismatch list shows every write matched
// the bytes expected of it.
TEST_F(CUSBTest, WriteResults) {
    OpenLink();
    const std::uint8_t frame[] = {0x7E, 0x0F};
    Scripted().Expect({0x7E, 0x0F});
    EXPECT_EQ(link.Write(frame, 2, false), WriteResult::WriteDone);

    Scripted().shortWriteNumber = 1;
    Scripted().Expect({0x7E});
    EXPECT_EQ(link.Write(frame, 2, false), WriteResult::WriteFailed);

    Scripted().failWriteNumber = 2;
    EXPECT_EQ(link.Write(frame, 2, false), WriteResult::WriteFailed);
    EXPECT_TRUE(Scripted().mismatches.empty());
}

struct HandshakeCase {
    const char* name;
    Bytes answer;
    WriteResult result;
    Bytes written; // what reaches the board
};

class HandshakeWrite : public CUSBTest, public ::testing::WithParamInterface<HandshakeCase> {};

// The preloaded answer is the board's reply to the handshake. On acceptance the count byte goes
// out in one write and the three data bytes in a second; refusal, an unknown answer or silence
// leaves nothing written.
TEST_P(HandshakeWrite, AnswerDecidesWhatIsWritten) {
    const HandshakeCase& c = GetParam();
    OpenLink();
    Scripted().Preload(c.answer);
    if (!c.written.empty()) {
        Scripted().Expect({c.written[0]});
        Scripted().Expect(Bytes(c.written.begin() + 1, c.written.end()));
    }
    const std::uint8_t block[] = {0xA1, 0xA2, 0xA3};
    EXPECT_EQ(link.Write(block, 3, true), c.result);
    EXPECT_EQ(Scripted().written, c.written);
    EXPECT_TRUE(Scripted().mismatches.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HandshakeWrite,
    ::testing::Values(
        HandshakeCase{"Accept12", {0x12}, WriteResult::WriteDone, {3, 0xA1, 0xA2, 0xA3}},
        HandshakeCase{"Accept1D", {0x1D}, WriteResult::WriteDone, {3, 0xA1, 0xA2, 0xA3}},
        HandshakeCase{"Refuse11", {0x11}, WriteResult::WriteRefused, {}},
        HandshakeCase{"Refuse1B", {0x1B}, WriteResult::WriteRefused, {}},
        HandshakeCase{"Refuse28", {0x28}, WriteResult::WriteRefused, {}},
        HandshakeCase{"Unknown", {0x00}, WriteResult::WriteFailed, {}},
        HandshakeCase{"Silent", {}, WriteResult::WriteFailed, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Only the low byte of a user-area status is returned, so a write status of 0x104 comes back as
// 0x04. A read status of 4 comes back as 4.
TEST_F(CUSBTest, UserAreaOperationsPassTheLowByteOfTheStatus) {
    OpenLink();
    Scripted().userArea = Bytes(16, 0);
    std::uint32_t size = 0;
    EXPECT_EQ(link.GetUserAreaSize(size), 0);
    EXPECT_EQ(size, 16u);
    const std::uint8_t name[] = {'A', 'B'};
    EXPECT_EQ(link.WriteUserArea(name, 2), 0);
    EXPECT_EQ(Scripted().userArea[1], 'B');
    Scripted().userAreaWriteStatus = 0x104;
    EXPECT_EQ(link.WriteUserArea(name, 2), 0x04);
    Scripted().userAreaReadStatus = 4;
    std::uint8_t block[4];
    std::uint32_t read = 0;
    EXPECT_EQ(link.ReadUserArea(block, 4, read), 4);
}

struct NameCase {
    const char* name;
    Bytes userArea;
    std::string boardName;
};

class BoardName : public CUSBTest, public ::testing::WithParamInterface<NameCase> {};

// In every row, including an empty or missing user area, the name is read without any message
// being shown.
TEST_P(BoardName, IsTheTextBeforeTheFirstZeroOfTheNameField) {
    OpenLink();
    Scripted().userArea = GetParam().userArea;
    EXPECT_EQ(link.ReadBoardName(), GetParam().boardName);
    EXPECT_TRUE(notifier.messages.empty());
}

// The text is padded with zeros up to the size; Area("ABC", 92) gives 'A', 'B', 'C' and 89 zero
// bytes. A text longer than the size is cut to fit.
Bytes Area(std::string text, std::size_t size) {
    Bytes bytes(text.begin(), text.end());
    bytes.resize(size, 0);
    return bytes;
}

// The name is at most eight characters, as the rows with ten letters and with 64 'Q's show. Areas
// shorter than eight bytes or longer than 300 still give their text up to the first zero.
INSTANTIATE_TEST_SUITE_P(
    UserAreas, BoardName,
    ::testing::Values(NameCase{"Short", Area("ABC", 92), "ABC"},
                      NameCase{"Empty", Area("", 92), ""}, NameCase{"NoUserArea", {}, ""},
                      NameCase{"EightCharactersThenStaleBytes", Area("ABCDEFGHXY", 92), "ABCDEFGH"},
                      NameCase{"AreaSmallerThanTheField", Area("WXYZ", 4), "WXYZ"},
                      NameCase{"AreaLargerThanTheBuffer", Area("LONG", 300), "LONG"},
                      NameCase{"NoZeroAnywhere", Bytes(64, 'Q'), "QQQQQQQQ"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A failing user-area read shows exactly one error and asks the program to end once.
TEST_F(CUSBTest, BoardNameReadErrorIsShownAndEndsTheProgram) {
    OpenLink();
    Scripted().userArea = Area("ABC", 92);
    Scripted().userAreaReadStatus = 4;
    link.ReadBoardName();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], (test::ShownMessage{"Error", "Error - Reading FTDIs EEPROM"}));
    EXPECT_EQ(notifier.programEndRequests, 1);
}

// A table missing one entry fails the load, and a call needing that entry then reports status 1.
// Without FT_OpenEx the link cannot open, whatever LoadDriver returned.
TEST(CUSBDriver, IncompleteTableFailsTheLoadAndEmptyEntriesReportFailure) {
    DriverTable table = test::ScriptedDriver::Table();
    table.FT_EE_Read = nullptr;
    CUSB link;
    EXPECT_FALSE(link.LoadDriver(table));
    FtProgramData data;
    EXPECT_EQ(link.ReadEepromData(data), 1);

    table.FT_OpenEx = nullptr;
    CUSB unopened;
    unopened.LoadDriver(table);
    EXPECT_FALSE(unopened.Open());
}

// With no driver loaded, every operation fails, and the board name is empty.
TEST(CUSBDriver, UnloadedLinkFailsEveryOperation) {
    CUSB link;
    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.Write(&byte, 1, false), WriteResult::WriteFailed);
    EXPECT_EQ(link.Read(&byte, count, 1, true), ReadResult::ReadFailed);
    EXPECT_FALSE(link.GetRxQueueLength(count));
    EXPECT_EQ(link.ReadBoardName(), "");
}

// A library that cannot be found fails the load and leaves the table's entries null.
TEST(CUSBDriver, MissingVendorLibraryFailsTheLoad) {
    DriverTable table;
    EXPECT_FALSE(LoadD2xxLibrary("/nonexistent/libftd2xx.so", table));
    EXPECT_EQ(table.FT_Write, nullptr);
}

} // namespace
} // namespace lk
