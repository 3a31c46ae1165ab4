// Locating the EEPROM user area that holds the board name, and refusing when the image does
// not show it safely.
#include "link/FtdiEeprom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk {
namespace {

using Image = std::vector<std::uint8_t>;

// An FT232R-style image: strings from 0x18 (manufacturer 4, product 21, serial 8 characters:
// 10 + 44 + 18 bytes, ending at 0x60), checksum in the last word.
Image ClassicImage(std::size_t size = 0x80) {
    // The image starts zeroed, so bytes outside the three descriptors and the checksum stay 0.
    Image image(size, 0);
    std::size_t at = 0x18;
    const auto put = [&](std::size_t pointer, std::size_t characters) {
        // A descriptor is two header bytes plus two per character: 4, 21 and 8 characters give 10,
        // 44 and 18 bytes.
        const auto length = static_cast<std::uint8_t>(2 + 2 * characters);
        // The pointer keeps the descriptor's offset, with 0x80 ORed in only in the 128-byte image:
        // the manufacturer pointer at 0x0E reads 0x98 there but 0x18 in the 256-byte one.
        image[pointer] = static_cast<std::uint8_t>(at | (size == 0x80 ? 0x80 : 0));
        image[pointer + 1] = length;
        // Each descriptor begins with its own length and type 0x03; the NotAStringDescriptor case
        // breaks that type byte at 0x19.
        image[at] = length;
        image[at + 1] = 0x03;
        // After the three strings the cursor is 0x18 + 10 + 44 + 18 = 0x60, where the user area is
        // expected to start.
        at += length;
    };
    put(0x0E, 4);
    put(0x10, 21);
    put(0x12, 8);
    // The checksum is stored last so that it covers the pointers and descriptors written above.
    StoreEepromChecksum(image);
    return image;
}

// One image and the answer expected for it; the area is compared only when located is true.
struct LayoutCase {
    const char* name;
    Image image;
    EepromLayout layout;
    bool located;
    UserAreaSpan area;
};

class UserAreaLayout : public ::testing::TestWithParam<LayoutCase> {};

// A refusal must also give a reason, so an empty explanation fails the case.
TEST_P(UserAreaLayout, IsFoundOnlyWhereTheImageShowsIt) {
    std::string why;
    const auto area = LocateUserArea(GetParam().image, GetParam().layout, why);
    ASSERT_EQ(area.has_value(), GetParam().located) << why;
    if (area) {
        EXPECT_EQ(area->offset, GetParam().area.offset);
        EXPECT_EQ(area->size, GetParam().area.size);
    } else {
        EXPECT_FALSE(why.empty());
    }
}

// With fixChecksum the image stays self-consistent and only the changed field can cause a refusal;
// without it the checksum alone must catch the change.
Image WithByte(Image image, std::size_t at, std::uint8_t value, bool fixChecksum) {
    image[at] = value;
    if (fixChecksum) {
        StoreEepromChecksum(image);
    }
    return image;
}

// 0x1E is 0x60 up to the checksum word at 0x7E, and 0x9E is 0x60 up to 0xFE in the 256-byte image.
INSTANTIATE_TEST_SUITE_P(
    Images, UserAreaLayout,
    ::testing::Values(
        LayoutCase{"Eeprom93C46", ClassicImage(), EepromLayout::Classic, true, {0x60, 0x1E}},
        LayoutCase{"Eeprom93C56", ClassicImage(0x100), EepromLayout::Classic, true, {0x60, 0x9E}},
        LayoutCase{"UnknownChipFamily", ClassicImage(), EepromLayout::Unknown, false, {}},
        LayoutCase{"BlankEeprom", Image(0x80, 0xFF), EepromLayout::Classic, false, {}},
        LayoutCase{"ChecksumBroken",
                   WithByte(ClassicImage(), 0x70, 0x55, false),
                   EepromLayout::Classic,
                   false,
                   {}},
        LayoutCase{"StringPointerPastTheEnd",
                   WithByte(ClassicImage(), 0x12, 0xFC, true),
                   EepromLayout::Classic,
                   false,
                   {}},
        LayoutCase{"NotAStringDescriptor",
                   WithByte(ClassicImage(), 0x19, 0x01, true),
                   EepromLayout::Classic,
                   false,
                   {}},
        LayoutCase{"OddSize", Image(0x7F, 0), EepromLayout::Classic, false, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Flipping the last word leaves the sum alone, while one bit flipped in the user area at 0x61
// changes it.
TEST(EepromChecksum, ChangesWithEveryWordButTheLast) {
    Image image = ClassicImage();
    const std::uint16_t before = EepromChecksum(image);
    image[0x7E] ^= 0xFF; // the checksum word itself is not summed
    EXPECT_EQ(EepromChecksum(image), before);
    image[0x61] ^= 0x01;
    EXPECT_NE(EepromChecksum(image), before);
}

} // namespace
} // namespace lk
