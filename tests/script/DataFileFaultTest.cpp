// Store files on a disk that fills up: the loss is reported, and what stays in the file is
// whole values only, with a wave header that counts exactly those, so any program reads it.
#include "DataFileFixture.h"
#include "script/WaveFormat.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace lk::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A filesystem with room for this file to grow to `capacity` bytes: a write past it stops
// short, and the next one fails with ENOSPC. Writing over bytes already there needs no room.
FileWrite SmallDisk(std::uint64_t capacity) {
    return [capacity](int fd, const void* data, std::size_t size) -> ssize_t {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        const std::uint64_t room =
            at >= 0 && capacity > static_cast<std::uint64_t>(at) ? capacity - at : 0;
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        return write(fd, data, std::min<std::uint64_t>(size, room));
    };
}

struct DiskFullCase {
    const char* name;
    const char* file;
    std::uint64_t capacity;
    std::size_t values;
    bool lostAtClose; // the values fit the file's buffer: only the close finds the disk full
};

class DiskFull : public DataFileTest, public testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFull, LeavesWholeValuesAndReportsTheLoss) {
    const DiskFullCase& c = GetParam();
    const std::size_t name = AddString(c.file);
    const std::size_t format = AddString("v=%u");
    bool stored = true;
    bool closed = true;
    {
        DataFileService service(folder_.string() + "/", StringTableLookup(strings_),
                                SmallDisk(c.capacity));
        ASSERT_TRUE(service.OpenStoreFile(name, 8000, 1));
        // Blocks of 47 values, as the board sends them.
        std::vector<std::uint16_t> block;
        for (std::size_t i = 0; i < c.values && stored; i += block.size()) {
            block.clear();
            for (std::size_t k = i; k < std::min(c.values, i + 47); ++k) {
                block.push_back(static_cast<std::uint16_t>(k));
            }
            stored = service.StoreValues(format, block);
        }
        closed = service.CloseFiles();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(stored, c.lostAtClose);

    const Bytes bytes = ReadBytes(c.file);
    ASSERT_LE(bytes.size(), c.capacity);
    std::size_t kept = 0;
    switch (DataFileKindOf(c.file)) {
    case DataFileKind::Binary:
        ASSERT_EQ(bytes.size() % 2, 0u);
        kept = bytes.size() / 2;
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_EQ(bytes[2 * i] << 8 | bytes[2 * i + 1], static_cast<int>(i)) << i;
        }
        break;
    case DataFileKind::Wave: {
        ASSERT_GE(bytes.size(), kWaveHeaderSize);
        ASSERT_EQ((bytes.size() - kWaveHeaderSize) % 2, 0u);
        kept = (bytes.size() - kWaveHeaderSize) / 2;
        const WaveHeader header = MakeWaveHeader(8000, 1, static_cast<std::uint32_t>(kept));
        EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
        DataFileService reader = MakeService();
        std::uint32_t count = 0;
        std::string report;
        if (kept > 0) {
            ASSERT_TRUE(reader.OpenReadFile(name, 0, count, report));
            EXPECT_EQ(count, kept);
            const Sent sent = Request(reader, 0);
            for (std::size_t i = 0; i < sent.values.size(); ++i) {
                ASSERT_EQ(sent.values[i], i);
            }
        }
        break;
    }
    case DataFileKind::Text: {
        const std::string text = ReadText(c.file);
        ASSERT_TRUE(text.empty() || text.back() == '\n');
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line); ++kept) {
            ASSERT_EQ(line, "v=" + std::to_string(kept));
        }
        break;
    }
    }
    // The disk took what it had room for, up to the last whole value.
    EXPECT_LT(c.capacity - bytes.size(), 8u);
    EXPECT_LT(kept, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskFull,
    testing::Values(DiskFullCase{"BinaryDuringTheRun", "d.bin", 61395, 47000, false},
                    DiskFullCase{"WaveDuringTheRun", "d.wav", 61395, 47000, false},
                    DiskFullCase{"TextDuringTheRun", "d.txt", 61395, 47000, false},
                    DiskFullCase{"BinaryAtTheClose", "d.bin", 1001, 1000, true},
                    DiskFullCase{"WaveAtTheClose", "d.wav", 1001, 1000, true},
                    DiskFullCase{"TextAtTheClose", "d.txt", 1001, 1000, true},
                    DiskFullCase{"WaveWithRoomForTheHeaderOnly", "d.wav", 47, 10, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DataFileTest, TextFormatRefusalIsToldApartFromAnUnreadableFile) {
    WriteBytes("ok.txt", {'1', '\n'});
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    const std::size_t name = AddString("ok.txt");
    EXPECT_FALSE(service.OpenReadFile(name, AddString("%f"), count, report));
    EXPECT_TRUE(service.FormatRefused());
    EXPECT_FALSE(service.OpenReadFile(AddString("missing.txt"), AddString("%d"), count, report));
    EXPECT_FALSE(service.FormatRefused());
    EXPECT_TRUE(service.OpenReadFile(name, AddString("%d"), count, report));
    EXPECT_FALSE(service.FormatRefused());
}

} // namespace
} // namespace lk::script
