/*
 * Helpers that drive a simulated kit as a host would. MakeKit parses an option text and sets the
 * bridge to the boot rate. Header and DownloadBytes build the boot loader's download. BootFirmware
 * sends that download, checks the answer and moves the bridge to the firmware rate. Exchange and
 * ReadAvailable each do one write and one read, and keep only the bytes that came.
 */
#include "KitSupport.h"

#include <gtest/gtest.h>

namespace lk::sim::test {
namespace {

constexpr std::size_t kBlockSize = 512;

} // namespace

std::unique_ptr<Kit> MakeKit(std::string_view optionText) {
    Options options;
    std::string error;
    // EXPECT rather than ASSERT: a bad text is reported, but the kit is still built, from the
    // options the failed parse left unchanged.
    EXPECT_TRUE(ParseOptions(optionText, options, error)) << error;
    auto kit = std::make_unique<Kit>(options);
    kit->SetBaudRate(kBootBaud);
    return kit;
}

// The block count goes little-endian into bytes 2 and 3, so only its low 16 bits are kept; 47
// blocks give 0x2F, 0x00.
Bytes Header(std::size_t blocks) {
    return {0xDA,
            0x3F,
            static_cast<std::uint8_t>(blocks),
            static_cast<std::uint8_t>(blocks >> 8),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0xFF,
            0xFF,
            0xFF,
            0xFF};
}

Bytes DownloadBytes(std::string_view image, const Bytes& header) {
    Bytes bytes = header;
    // Rounded up: a 1000-byte image needs 2 blocks and gives the header plus 1024 bytes, while an
    // empty image gives the header alone.
    const std::size_t blocks = (image.size() + kBlockSize - 1) / kBlockSize;
    bytes.insert(bytes.end(), image.begin(), image.end());
    bytes.resize(header.size() + blocks * kBlockSize, 0);
    return bytes;
}

Bytes DownloadBytes(std::string_view image) {
    return DownloadBytes(image, Header((image.size() + kBlockSize - 1) / kBlockSize));
}

void BootFirmware(Kit& kit) {
    const Bytes download = DownloadBytes(FirmwareImage());
    ASSERT_EQ(kit.Write(download.data(), static_cast<std::uint32_t>(download.size())),
              download.size());
    Bytes answer(4);
    ASSERT_EQ(kit.Read(answer.data(), 4), 4u);
    ASSERT_EQ(answer, (Bytes{'O', 'K', '\r', '\n'}));
    ASSERT_TRUE(kit.FirmwareRunning());
    kit.SetBaudRate(kFirmwareBaud);
}

Bytes ReadAvailable(Kit& kit, std::size_t count) {
    Bytes reply(count);
    // Shrunk to what Read returned, so a time-out yields fewer bytes rather than zero padding.
    reply.resize(kit.Read(reply.data(), static_cast<std::uint32_t>(count)));
    return reply;
}

Bytes Exchange(Kit& kit, const Bytes& request, std::size_t replyCount) {
    EXPECT_EQ(kit.Write(request.data(), static_cast<std::uint32_t>(request.size())),
              request.size());
    return ReadAvailable(kit, replyCount);
}

} // namespace lk::sim::test
