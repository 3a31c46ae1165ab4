// The firmware image the build writes for the simulated kit.
#include "sim/FirmwareImage.h"
#include "sim/Kit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace lk::sim {
namespace {

TEST(SimFirmwareImage, IsDeterministicAndSigned) {
    // Two calls must give identical bytes, so the image can be compared with the file the build
    // wrote.
    const std::string image = FirmwareImage();
    EXPECT_EQ(image, FirmwareImage());
    EXPECT_TRUE(image.starts_with("LK3100 SIMULATED FIRMWARE 2.6\r\n"));
    EXPECT_GT(image.size(), 20000u);
    EXPECT_LT(image.size(), 32768u);
    // The image must pass the same check the kit applies to firmware images.
    EXPECT_TRUE(IsFirmwareImage(
        std::span(reinterpret_cast<const std::uint8_t*>(image.data()), image.size())));
}

TEST(SimFirmwareImage, BuildWritesItUnderItsOwnName) {
    // LK_SIM_FIRMWARE_FILE is the build-defined path of the written image. It must sit in a folder
    // named firmware.
    const std::filesystem::path path(LK_SIM_FIRMWARE_FILE);
    EXPECT_EQ(path.filename(), "LF310026-sim.bin");
    EXPECT_EQ(path.parent_path().filename(), "firmware");
    // The file is opened in binary mode so the \r\n in the header line reaches the comparison
    // unchanged.
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::string contents{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(contents, FirmwareImage());
}

} // namespace
} // namespace lk::sim
