// The boot-loader probe and the firmware download against the scripted driver.
#include "board/BootLoader.h"
#include "board/CLK3100Brd.h"
#include "support/RecordingNotifier.h"
#include "support/ScriptedDriver.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace lk {
namespace {

using test::Bytes;
using test::Scripted;

// The probe sends the single byte kProbe each round and treats the four bytes of kLoaderOk as the
// loader's ready answer.
const Bytes kProbe = {'?'};
const Bytes kLoaderOk = {'O', 'K', '\r', '\n'};

// Each position is stored with the number of writes the scripted driver had seen at that moment,
// so a test can tell where in the download each step came.
class RecordingProgress : public BootProgress {
public:
    void Open() override { opened = true; }
    void SetPosition(int position) override {
        positions.emplace_back(Scripted().writes.size(), position);
    }
    void Close() override { closed = true; }

    bool opened = false;
    bool closed = false;
    std::vector<std::pair<std::size_t, int>> positions; // writes so far, position
};

// The scripted driver's state is reached through Scripted() and is reset first, so no expectation
// or queued byte from another test carries over. The sleep function records each delay without
// waiting and then runs onSleep, which is where tests inject bytes or raise the stop flag between
// rounds.
class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
        board.SetSleepFunction([this](unsigned ms) {
            slept.push_back(ms);
            if (onSleep) {
                onSleep();
            }
        });
        board.SetNotifier(&notifier);
        board.SetBootProgress(&progress);
    }
    // Clears the firmware override so the next test sees the default path; the file may not exist,
    // and removing it then does nothing.
    void TearDown() override {
        unsetenv("LK3100_FIRMWARE");
        std::filesystem::remove(firmware);
    }

    // Runs the probe in the calling thread and keeps every report in the order it was given.
    std::vector<BootReport> Probe() {
        std::vector<BootReport> reports;
        RunBootLoaderProbe(board, stop, [&](BootReport r) { reports.push_back(r); });
        return reports;
    }

    // A firmware file whose bytes count up, so every block is told apart.
    Bytes MakeFirmware(std::size_t size) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Byte i is the low 8 bits of i*7 + i/256. Without the i/256 term, bytes 256 apart
            // would be equal (1792 is a multiple of 256): for example, i=256 gives 1793, which is
            // 1, not the 0 of i=0.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        }
        std::ofstream(firmware, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        // Points the board at this file through the override variable.
        setenv("LK3100_FIRMWARE", firmware.c_str(), 1);
        return bytes;
    }

    CLK3100Brd board;
    test::RecordingNotifier notifier;
    RecordingProgress progress;
    std::atomic<int> stop{0};
    std::vector<unsigned> slept;
    std::function<void()> onSleep;
    // The process id in the name keeps test processes running side by side from sharing one file.
    std::string firmware = (std::filesystem::temp_directory_path() /
                            ("lk-boot-test-" + std::to_string(getpid()) + ".bin"))
                               .string();
};

TEST_F(Boot, LoaderAnsweringAtOnceIsReady) {
    // The stale CR LF must not be read as the answer; the two recorded sleeps are 100 ms and then
    // 300 ms.
    Scripted().Preload({0x0D, 0x0A}); // stale bytes go before the first probe
    Scripted().Expect(kProbe, kLoaderOk);
    EXPECT_EQ(Probe(), std::vector<BootReport>{BootReport::LoaderReady});
    EXPECT_EQ(slept, (std::vector<unsigned>{100, 300}));
    EXPECT_TRUE(Scripted().mismatches.empty());
}

TEST_F(Boot, SilentLoaderAsksForResetOnceAndKeepsProbing) {
    // Four silent rounds and then the answer: the dialog is asked for once, not each round, and
    // there are five probe writes in all.
    for (int round = 0; round < 4; ++round) {
        Scripted().Expect(kProbe);
    }
    Scripted().Expect(kProbe, kLoaderOk);
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
    EXPECT_EQ(Scripted().writes.size(), 5u);
    EXPECT_TRUE(Scripted().mismatches.empty());
}

// The third round's '\n' completes the "OK\r" left from the second round, so the loader is ready
// after three writes.
TEST_F(Boot, WrongOrPartialAnswersAreNotReady) {
    Scripted().Expect(kProbe, {'N', 'O', '\r', '\n'}); // four bytes, but not the answer
    Scripted().Expect(kProbe, {'O', 'K', '\r'});       // too few: left queued
    Scripted().Expect(kProbe, {'\n'});                 // later rounds do not drain
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
    EXPECT_EQ(Scripted().writes.size(), 3u);
    EXPECT_TRUE(Scripted().mismatches.empty());
}

TEST_F(Boot, StrayByteAtTheResetDoesNotPutTheAnswerOutOfStep) {
    // The reset leaves one extra byte before the loader's first answer; every later answer
    // then straddles two fixed-size reads.
    Scripted().acceptAnyWrite = true;
    int rounds = 0;
    // Only 300 ms sleeps after the first two sleeps count as rounds. In the second round, a stray
    // 0x00 goes ahead of the answer, and every later write is answered with kLoaderOk.
    onSleep = [&] {
        if (slept.size() < 2 || slept.back() != 300) {
            return;
        }
        ++rounds;
        if (rounds == 2) {
            Scripted().rx.push_back(0x00);
            Scripted().replyToAnyWrite = kLoaderOk;
            Scripted().rx.insert(Scripted().rx.end(), kLoaderOk.begin(), kLoaderOk.end());
        }
        if (rounds == 6) {
            stop = 1; // bounds the probe when the answer is never seen
        }
    };
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::LoaderReady}));
    // The loader must be recognised in the same round the stray byte arrived, not rounds later.
    EXPECT_EQ(rounds, 2);
}

TEST_F(Boot, LinkFailuresEndTheProbeWithThreadError) {
    // The first write fails, so the probe ends before any dialog is asked for.
    Scripted().failWriteNumber = 0;
    EXPECT_EQ(Probe(), std::vector<BootReport>{BootReport::ThreadError});

    Scripted().Reset();
    Scripted().Expect(kProbe);
    Scripted().failStatus = true;
    EXPECT_EQ(Probe(), std::vector<BootReport>{BootReport::ThreadError});

    Scripted().Reset();
    Scripted().Expect(kProbe);
    // The second write fails after one silent round, so the dialog request comes before the error.
    Scripted().failWriteNumber = 1;
    EXPECT_EQ(Probe(),
              (std::vector<BootReport>{BootReport::DisplayDialog, BootReport::ThreadError}));
}

TEST_F(Boot, StopFlagEndsProbingWithoutAReport) {
    Scripted().acceptAnyWrite = true;
    int rounds = 0;
    // The stop flag is raised during the sixth sleep; the probe then ends with five writes and no
    // final report.
    onSleep = [&] {
        if (++rounds == 6) {
            stop = 1;
        }
    };
    EXPECT_EQ(Probe(), std::vector<BootReport>{BootReport::DisplayDialog});
    EXPECT_EQ(Scripted().writes.size(), 5u);
}

// The block count is the file size rounded up to 512-byte blocks, and each step pairs the writes
// so far with a progress percentage.
struct DownloadCase {
    std::size_t size;
    std::uint16_t blocks;
    std::vector<std::pair<std::size_t, int>> steps;
};

class Download : public Boot, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(Download, HeaderPaddedBlocksAndProgressSteps) {
    const DownloadCase& c = GetParam();
    const Bytes file = MakeFirmware(c.size);
    Scripted().acceptAnyWrite = true;
    ASSERT_TRUE(board.DownloadFirmware(firmware));

    const auto& writes = Scripted().writes;
    ASSERT_EQ(writes.size(), 1u + c.blocks);
    // Header: 0xDA 0x3F, the block count low byte first (128 blocks gives 0x80 0x00), eight zero
    // bytes, then four 0xFF bytes.
    EXPECT_EQ(writes[0], (Bytes{0xDA, 0x3F, static_cast<std::uint8_t>(c.blocks & 0xFF),
                                static_cast<std::uint8_t>(c.blocks >> 8), 0, 0, 0, 0, 0, 0, 0, 0,
                                0xFF, 0xFF, 0xFF, 0xFF}));
    Bytes sent;
    for (std::size_t i = 1; i < writes.size(); ++i) {
        ASSERT_EQ(writes[i].size(), 512u);
        sent.insert(sent.end(), writes[i].begin(), writes[i].end());
    }
    Bytes expected = file;
    // The last block is padded with zeros: a 1000-byte file is sent as two blocks with 24 zeros at
    // the end.
    expected.resize(std::size_t{c.blocks} * 512, 0);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(progress.positions, c.steps);
}

// Ten steps at n, 2n, … 10n writes, with positions 10, 20, … 100.
std::vector<std::pair<std::size_t, int>> StepsEvery(std::size_t writes) {
    std::vector<std::pair<std::size_t, int>> steps;
    for (int i = 1; i <= 10; ++i) {
        steps.emplace_back(writes * static_cast<std::size_t>(i), i * 10);
    }
    return steps;
}

// One step a block for 20 blocks; the first comes before the header is written.
const std::vector<std::pair<std::size_t, int>> kStepEachBlock = {
    {0, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}, {7, 70}, {8, 80}, {9, 90}, {10, 100}};

// Files of up to 19 blocks expect no progress steps, 20 blocks expect one step per block, and 128
// blocks expect a step every 11 writes. Each case is named from its size, as in "Bytes65536".
INSTANTIATE_TEST_SUITE_P(Sizes, Download,
                         ::testing::Values(DownloadCase{300, 1, {}}, DownloadCase{1000, 2, {}},
                                           DownloadCase{1024, 2, {}},
                                           DownloadCase{19 * 512, 19, {}},
                                           DownloadCase{20 * 512, 20, kStepEachBlock},
                                           DownloadCase{65536, 128, StepsEvery(11)}),
                         [](const auto& testInfo) {
                             return "Bytes" + std::to_string(testInfo.param.size);
                         });

TEST_F(Boot, BootFirmwareChecksTheFirmwaresAnswer) {
    struct AnswerCase {
        Bytes answer;
        bool boots;
    };
    // "OK\r" is enough to boot, with or without the trailing '\n'; a wrong second letter or a
    // missing '\r' fails.
    const AnswerCase cases[] = {{{'O', 'K', '\r'}, true},
                                {{'O', 'K', '\r', '\n'}, true},
                                {{'O', 'X', '\r'}, false},
                                {{'O', 'K'}, false}};
    for (const auto& c : cases) {
        // The fixture's state carries over from one case to the next, so the driver, the link and
        // every recording are reset for each case.
        Scripted().Reset();
        ASSERT_TRUE(board.Link().Open());
        notifier.messages.clear();
        slept.clear();
        // Assigning to the member keeps the address handed to SetBootProgress valid.
        progress = RecordingProgress();
        MakeFirmware(1000);
        Scripted().acceptAnyWrite = true;
        Scripted().Preload(c.answer);
        EXPECT_EQ(board.BootFirmware(), c.boots);
        EXPECT_TRUE(progress.opened);
        if (c.boots) {
            EXPECT_TRUE(notifier.messages.empty());
            EXPECT_EQ(progress.positions.back().second, 100);
            EXPECT_TRUE(progress.closed);
            EXPECT_EQ(slept, (std::vector<unsigned>{150, 600}));
        } else {
            // On failure, the progress dialog is opened but never closed.
            EXPECT_EQ(notifier.messages, (std::vector<test::ShownMessage>{
                                             {"Error", "Error - Unable to load the firmware..."}}));
            EXPECT_FALSE(progress.closed);
        }
    }
}

TEST_F(Boot, MissingOrEmptyFirmwareSendsNothing) {
    // A path that cannot be opened and a zero-byte file both end before any byte is written, with
    // the same message.
    for (const bool empty : {false, true}) {
        notifier.messages.clear();
        if (empty) {
            MakeFirmware(0);
        } else {
            setenv("LK3100_FIRMWARE", "/nonexistent/LF310026.bin", 1);
        }
        EXPECT_FALSE(board.BootFirmware());
        EXPECT_TRUE(Scripted().written.empty());
        EXPECT_EQ(notifier.messages,
                  (std::vector<test::ShownMessage>{{"Error", "Unable to load the firmware..."}}));
    }
}

TEST_F(Boot, FailedBlockWriteFailsTheDownload) {
    MakeFirmware(4000);
    Scripted().acceptAnyWrite = true;
    // 4000 bytes make a header and eight blocks; the fourth write (counting from zero) fails, and
    // no write follows it.
    Scripted().failWriteNumber = 3;
    EXPECT_FALSE(board.BootFirmware());
    EXPECT_EQ(Scripted().writes.size(), 4u);
    EXPECT_EQ(notifier.messages.back().text, "Unable to load the firmware...");
}

TEST_F(Boot, UnreadableEepromIsReportedAndTheBootGoesOn) {
    MakeFirmware(600);
    Scripted().acceptAnyWrite = true;
    // A non-zero EEPROM read status is shown to the user, but the boot still completes.
    Scripted().eepromReadStatus = 4;
    Scripted().Preload({'O', 'K', '\r'});
    EXPECT_TRUE(board.BootFirmware());
    EXPECT_EQ(notifier.messages, (std::vector<test::ShownMessage>{
                                     {"TEST BOOT", "Error reading the EEPROM of the FTDI"}}));
}

TEST(FirmwarePath, BesideTheExecutableUnlessOverridden) {
    unsetenv("LK3100_FIRMWARE");
    const std::string path = CLK3100Brd::FirmwarePath();
    // The default is LF310026.bin in the directory of the running executable, found through
    // /proc/self/exe.
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").parent_path().string() +
                        "/LF310026.bin");
    setenv("LK3100_FIRMWARE", "/tmp/other.bin", 1);
    EXPECT_EQ(CLK3100Brd::FirmwarePath(), "/tmp/other.bin");
    unsetenv("LK3100_FIRMWARE");
}

} // namespace
} // namespace lk
