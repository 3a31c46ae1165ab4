// The download of a compiled script, frame by frame, against the scripted driver.
#include "script/ScriptDownload.h"

#include "board/CLK3100Brd.h"
#include "script/ScriptCompilerApi.h"
#include "support/ScriptedDriver.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace lk::script {
namespace {

using test::Bytes;
using test::Scripted;
namespace fs = std::filesystem;

// The fixture's sleep function does not wait. It records how many frames had been written and the
// milliseconds asked for, so tests can check where a pause falls in the sequence.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        Scripted().Reset();
        ASSERT_TRUE(board.Link().LoadDriver(test::ScriptedDriver::Table()));
        ASSERT_TRUE(board.Link().Open());
        board.SetSleepFunction(
            [this](unsigned ms) { slept.emplace_back(Scripted().writes.size(), ms); });
        Scripted().acceptAnyWrite = true;
    }
    void TearDown() override {
        // Each test compiles from its own temporary file, so TearDown releases the compiled script
        // before removing that file.
        ReleaseScript();
        fs::remove(path);
    }
    // Compile writes the source, opens and compiles it, and fails the test if either kind of
    // compile error is reported.
    void Compile(const std::string& source) {
        std::ofstream(path) << source;
        ASSERT_TRUE(OpenScript(path));
        CompileScript();
        ASSERT_FALSE(NextCompileError(true));
        ASSERT_FALSE(NextCompileError(false));
    }

    CLK3100Brd board;
    std::vector<std::pair<std::size_t, unsigned>> slept; // writes before the wait, ms
    // The process id in the file name keeps test processes running side by side from using the
    // same file.
    fs::path path =
        fs::temp_directory_path() / ("lk-download-" + std::to_string(getpid()) + ".pes");
};

// kClosingStop is the 16-byte frame written after the last command and before the start frame.
const Bytes kClosingStop = {0x7E, 0x09, 0x00, 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(Download, FramesInOrder) {
    Compile("x word 5\n"
            "y word 0\n"
            "z word\n"
            "  copy 5, x\n"
            "  stop\n");
    Scripted().Preload({0x0A, 0x7E}); // stale bytes are drained before the start
    ASSERT_EQ(DownloadAndStart(board), DownloadResult::Started);
    // Plain words take locations in reverse order of declaration: z 0, y 1, x 2.
    const std::vector<Bytes> expected = {
        {0x7E, 0x08, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0x00, 0x09, 0x00,
         0x00},
        {0x7E, 0x09, 0x00, 0x35, 0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x7E, 0x12, 0x00, 0x02, 0x00, 0x05}, // x = 5
        {0x7E, 0x12, 0x00, 0x00, 0xFF, 0xFF}, // z has no value: 0xFFFF; y = 0 sends nothing
        kClosingStop,
        {0x7E, 0x0A},
    };
    // The first command frame has code 0x08 and later ones 0x09. Value frames (0x12) carry a
    // location and a value. They are followed by the closing stop and the two-byte start. A single
    // 50 ms pause follows the first frame, and the stale bytes are gone afterwards.
    EXPECT_EQ(Scripted().writes, expected);
    EXPECT_EQ(slept, (std::vector<std::pair<std::size_t, unsigned>>{{1, 50}}));
    EXPECT_TRUE(Scripted().rx.empty());
}

// 4095 cls plus stop makes 4096 commands, the largest accepted, giving 4096 command frames plus
// the closing stop and the start. One more cls makes the download return TooLarge before any frame
// is written.
TEST_F(Download, LargestScriptGoesAndOneMoreIsRefused) {
    std::string source;
    for (int i = 0; i < 4095; ++i) {
        source += "  cls\n";
    }
    Compile(source + "  stop\n");
    ASSERT_EQ(DownloadAndStart(board), DownloadResult::Started);
    const auto& writes = Scripted().writes;
    ASSERT_EQ(writes.size(), 4096u + 2u); // every command, the closing stop, the start
    EXPECT_EQ(writes[0][1], 0x08);
    EXPECT_EQ(writes[4095],
              (Bytes{0x7E, 0x09, 0x00, 0x35, 0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(writes[4096], kClosingStop);

    ReleaseScript();
    Scripted().writes.clear();
    Compile(source + "  cls\n  stop\n");
    EXPECT_EQ(DownloadAndStart(board), DownloadResult::TooLarge);
    EXPECT_TRUE(Scripted().writes.empty());
}

// With no commands, the closing stop is the first frame, so it carries the first-frame code 0x08
// in place of 0x09.
TEST_F(Download, ScriptWithoutCommandsOpensWithTheClosingStop) {
    Compile("; nothing but a comment\n");
    ASSERT_EQ(DownloadAndStart(board), DownloadResult::Started);
    ASSERT_GE(Scripted().writes.size(), 2u);
    Bytes first = kClosingStop;
    first[1] = 0x08;
    EXPECT_EQ(Scripted().writes[0], first);
    EXPECT_EQ(Scripted().writes.back(), (Bytes{0x7E, 0x0A}));
}

// With failWriteNumber set to 1, the download returns LinkFailed, and only two writes are
// recorded, so no frame follows the one that failed.
TEST_F(Download, AFailedFrameStopsTheSequence) {
    Compile("  cls\n  cls\n  stop\n");
    Scripted().failWriteNumber = 1;
    EXPECT_EQ(DownloadAndStart(board), DownloadResult::LinkFailed);
    EXPECT_EQ(Scripted().writes.size(), 2u);
}

} // namespace
} // namespace lk::script
