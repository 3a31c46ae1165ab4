// Each kind of data file opens with the right values and axis unit; empty and corrupt files
// give a message instead of values.
#include "analysis/DataSeries.h"

#include "script/WaveFormat.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace lk::analysis {
namespace {

// Each test gets a temporary folder named after the process id, so parallel runs of the test
// binary do not collide. The folder and everything in it is removed after each test.
class DataSeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("lk_dataseries_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The file is opened in binary mode so bytes such as "\r\n" reach disk unchanged for the
    // text-parsing tests.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A WAV file as the script's data files write it, with little-endian values.
    std::string WriteWave(const std::string& name, std::uint32_t rate, unsigned channels,
                          const std::vector<std::int16_t>& values) {
        // The header from MakeWaveHeader declares the value count, and each value follows low byte
        // first.
        const auto header =
            script::MakeWaveHeader(rate, channels, static_cast<std::uint32_t>(values.size()));
        std::string bytes(header.begin(), header.end());
        for (const std::int16_t v : values) {
            // Two's complement bytes: for example, -2 is written as 0xFE then 0xFF.
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        }
        return Write(name, bytes);
    }

    std::filesystem::path folder_;
};

TEST_F(DataSeriesTest, BinaryValuesAreSignedBigEndianWithAnIndexAxis) {
    // Pairs are read high byte first: 00 01 is 1, FF FE is -2 and 80 00 is -32768. The lone 7F
    // becomes 0x7F00, which is 32512.
    const auto result =
        LoadDataFile(Write("capture.bin", std::string("\x00\x01\xFF\xFE\x80\x00\x7F", 7)));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.series.kind, script::DataFileKind::Binary);
    ASSERT_EQ(result.series.channels.size(), 1U);
    // The lone last byte is a high byte.
    EXPECT_EQ(result.series.channels[0], (std::vector<float>{1, -2, -32768, 32512}));
    EXPECT_EQ(result.series.XUnit(), "index");
    EXPECT_FALSE(result.series.HasRate());
}

TEST_F(DataSeriesTest, TextLinesGiveOneValueEachAndSkipCommentsAndBlanks) {
    // The expected five values come from: a trailing ";" comment after 12, a skipped blank line,
    // leading spaces and CRLF around -7, a skipped comment-only line, 0x1F read as 31, the decimal
    // 2.5, and +3 with no final newline.
    const auto result = LoadDataFile(
        Write("values.txt", "12 ; first value\n\n   -7\r\n; only a comment\n0x1F\n2.5\n+3"));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.series.kind, script::DataFileKind::Text);
    EXPECT_EQ(result.series.channels[0], (std::vector<float>{12, -7, 31, 2.5F, 3}));
    EXPECT_EQ(result.series.XUnit(), "index");
}

TEST_F(DataSeriesTest, MonoWaveHasItsRateAndASecondsAxis) {
    const auto result = LoadDataFile(WriteWave("tone.wav", 48000, 1, {0, 1000, -1000, 32767}));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.series.rate, 48000U);
    ASSERT_EQ(result.series.channels.size(), 1U);
    EXPECT_EQ(result.series.channels[0], (std::vector<float>{0, 1000, -1000, 32767}));
    EXPECT_EQ(result.series.XUnit(), "s");
    // At 48000 values per second, index 24000 falls at 0.5 s.
    EXPECT_DOUBLE_EQ(result.series.XOf(24000), 0.5);
}

TEST_F(DataSeriesTest, StereoWaveSplitsIntoInPhaseAndQuadrature) {
    // An incomplete last frame is left out.
    const auto result = LoadDataFile(WriteWave("iq.wav", 1000, 2, {1, -1, 2, -2, 3, -3, 4}));
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.series.channels.size(), 2U);
    EXPECT_EQ(result.series.channels[0], (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(result.series.channels[1], (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(result.series.rate, 1000U);
}

// The name becomes the test's suffix, and messagePart must appear somewhere in the error.
struct BadFileCase {
    const char* name;
    const char* file;
    std::string bytes;
    const char* messagePart;
};

// Deriving from the fixture gives every case its own temporary folder.
class BadDataFileTest : public DataSeriesTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadDataFileTest, GivesAClearMessageAndNoValues) {
    const auto result = LoadDataFile(Write(GetParam().file, GetParam().bytes));
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find(GetParam().messagePart), std::string::npos) << result.error;
    // A failed load leaves the series empty rather than half filled.
    EXPECT_EQ(result.series.Length(), 0U);
}

// The cases are: NotRiff starts "RIFX" instead of "RIFF", and EmptyWave is a header declaring zero
// values with no data after it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDataFileTest,
    ::testing::Values(BadFileCase{"EmptyBinary", "empty.bin", "", "holds no values"},
                      BadFileCase{"EmptyText", "empty.txt", "; nothing\n\n", "holds no values"},
                      BadFileCase{"TextWord", "word.txt", "1\n2\nabc\n", "line 3: not a number"},
                      BadFileCase{"NotRiff", "noise.wav", "RIFX0000WAVEfmt ", "not a 16-bit PCM"},
                      BadFileCase{"EmptyWave", "none.wav",
                                  std::string(reinterpret_cast<const char*>(
                                                  script::MakeWaveHeader(8000, 2, 0).data()),
                                              46),
                                  "holds no values"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A recording cut short (the program stopped before its header was finished) shows the whole
// values it holds.
TEST_F(DataSeriesTest, ACutWaveFileShowsTheValuesItHolds) {
    // The header claims 100 values, but only three data bytes follow. "ab" forms one little-endian
    // value, 0x6261, and the lone "c" is dropped.
    const std::string header(
        reinterpret_cast<const char*>(script::MakeWaveHeader(8000, 1, 100).data()), 46);
    const auto result = LoadDataFile(Write("cut.wav", header + "ab" + "c"));
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.series.Length(), 1U);
    EXPECT_EQ(result.series.channels[0][0], static_cast<float>(0x6261));
}

TEST_F(DataSeriesTest, AMissingFileSaysWhy) {
    // Nothing is written first, so the file does not exist.
    const auto result = LoadDataFile((folder_ / "absent.bin").string());
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("Cannot open"), std::string::npos) << result.error;
}

} // namespace
} // namespace lk::analysis
