// Seeded random files and formats fed to the data-file readers: they never crash or hang, and
// the count reported at opening is the number of values the file then gives.
#include "DataFileFixture.h"
#include "script/TextValueFormat.h"
#include "script/WaveFormat.h"

#include <gtest/gtest.h>
#include <random>

namespace lk::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Random bytes, often starting from a valid wave header so the chunk checks get exercised.
Bytes RandomFile(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 200);
    Bytes bytes;
    if (random() % 2 == 0) {
        const WaveHeader header = MakeWaveHeader(random() % 50000, 1 + random() % 2, random() % 40);
        bytes.assign(header.begin(), header.end());
        for (int flips = static_cast<int>(random() % 4); flips > 0; --flips) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(byte(random));
        }
        bytes.resize(random() % (bytes.size() + 100), 0x41);
    } else {
        const std::string digits = "0123456789 -;\n\r\tx%ab";
        for (int n = length(random); n > 0; --n) {
            bytes.push_back(random() % 3 == 0
                                ? static_cast<std::uint8_t>(byte(random))
                                : static_cast<std::uint8_t>(digits[random() % digits.size()]));
        }
    }
    return bytes;
}

TEST_F(DataFileTest, RandomFilesGiveExactlyTheValuesTheyCount) {
    std::mt19937 random(20261212);
    const std::size_t format = AddString("%d");
    const std::array<std::size_t, 3> names = {AddString("r.wav"), AddString("r.bin"),
                                              AddString("r.txt")};
    DataFileService service = MakeService();
    std::array<int, 3> opened{};
    for (int round = 0; round < 3000; ++round) {
        const Bytes bytes = RandomFile(random);
        for (const std::string name : {"r.wav", "r.bin", "r.txt"}) {
            WriteBytes(name, bytes);
        }
        for (std::size_t kind = 0; kind < names.size(); ++kind) {
            const std::size_t name = names[kind];
            std::uint32_t count = 0;
            std::string report;
            if (!service.OpenReadFile(name, format, count, report)) {
                continue;
            }
            ++opened[kind];
            std::size_t received = 0;
            bool ended = false;
            service.RequestFileData(0, [&](std::span<const std::uint16_t> values, bool isShort) {
                received += values.size();
                ended = isShort;
                return true;
            });
            ASSERT_TRUE(ended) << round;
            ASSERT_EQ(received, count) << round << " " << (*strings_)[name];
        }
    }
    // The files must reach the value paths, not only the refusals.
    for (const int files : opened) {
        EXPECT_GT(files, 100);
    }
}

TEST(TextValueFormatRobustnessTest, RandomFormatsAndLinesNeverWritePastTheValue) {
    std::mt19937 random(7);
    const std::string alphabet = "%%%dinsxucp*lhj0123456789 .[]-;";
    for (int round = 0; round < 20000; ++round) {
        std::string format;
        for (int n = static_cast<int>(random() % 8); n > 0; --n) {
            format += alphabet[random() % alphabet.size()];
        }
        const std::optional<TextValueFormat> parsed = TextValueFormat::Parse(format);
        if (!parsed) {
            continue;
        }
        std::string line;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            line += alphabet[random() % alphabet.size()];
        }
        std::string copy = line;
        const std::optional<std::uint16_t> value = parsed->ReadLine(copy);
        // A line's value never depends on anything but the line: reading it again agrees.
        std::string again = line;
        EXPECT_EQ(parsed->ReadLine(again), value) << format << " | " << line;
    }
}

} // namespace
} // namespace lk::script
