// Register page 2 driven without a window: power-on state, Calculate, the divider and VCO writes,
// and the read-backs filling LD Synth, the PLL boxes and the read-only block.
#include "device/RegisterPage2State.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace lk::device {
namespace {

using F = ReadOnlyField;

// Drives page-2 state without a window. PowerOnPage2 sets 896 MHz, a 12.5 kHz comparison frequency
// and a 19.2 MHz reference, which gives M = 896e6/12500 = 71680 and R = 19.2e6/12500 = 1536; its
// flag decides whether the read-only texts start empty or as zeros. ApplyCalculation takes new
// dividers from the texts, and DividerWrites and VcoControlWrite produce the writes. ApplyReadBack
// routes read-back bytes into LD Synth, the PLL boxes and the read-only texts, and
// DividersNotWritten compares the divider texts with the last read-back.
TEST(Page2PowerOn, TextsChecksAndLdSynth) {
    const RegisterPage2State state = PowerOnPage2(false);
    EXPECT_EQ(state.requiredMHz, "896");
    EXPECT_EQ(state.comparisonKHz, "12.5");
    EXPECT_EQ(state.referenceMHz, "19.2");
    EXPECT_EQ(state.mText, "71680");
    EXPECT_EQ(state.rText, "1536");
    EXPECT_FALSE(state.pllEnabled);
    EXPECT_FALSE(state.chargePumpEnabled);
    EXPECT_EQ(state.ldSynth, " ");
    EXPECT_EQ(VcoControlWrite(state), (RegisterWrite{0x25, 0x00, 8}));
    EXPECT_NEAR(state.actualMHz.value(), 896.0, 1e-9);
    EXPECT_NEAR(state.errorHz.value(), 0.0, 1e-3);
    for (const std::string& text : state.readOnly) {
        EXPECT_EQ(text, "");
    }
}

TEST(Page2PowerOn, ShownPageHasZerosInTheirFormats) {
    const RegisterPage2State state = PowerOnPage2(true);
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        for (const ReadOnlyFieldInfo& field : ReadOnlyFields(form)) {
            // Every read-only field of both forms starts as zeros in its own hex width, including
            // the Plus-only fields.
            EXPECT_EQ(state.ReadOnlyText(field.field), std::string(field.hexDigits, '0'))
                << field.label;
        }
    }
    EXPECT_EQ(state.ReadOnlyText(F::PllM), "000000");
    EXPECT_EQ(state.ReadOnlyText(F::PllR), "0000");
    EXPECT_EQ(state.ReadOnlyText(F::ExtendedRxOffset), "0000");
}

TEST(Page2PowerOn, DividerWritesNeverARowOfZeros) {
    RegisterPage2State state = PowerOnPage2(false);
    state.pllEnabled = true;
    state.chargePumpEnabled = true;
    const auto writes = DividerWrites(state);
    ASSERT_TRUE(writes);
    const std::vector<RegisterWrite> expected = {
        {0x20, 0x00, 8}, {0x21, 0x18, 8}, {0x22, 0xA1, 8}, {0x23, 0x00, 8}, {0x24, 0x06, 8}};
    EXPECT_EQ(std::vector<RegisterWrite>(writes->begin(), writes->end()), expected);
}

TEST(Page2Calculate, TakesOverGoodDividersOnly) {
    RegisterPage2State state = PowerOnPage2(true);
    state.requiredMHz = "100.01125";
    // 100.01125e6/12500 is 8000.9. M becomes 8000, so the actual frequency is 100 MHz and the
    // error is -11250 Hz.
    EXPECT_TRUE(ApplyCalculation(state).valid);
    EXPECT_EQ(state.mText, "8000");
    EXPECT_NEAR(state.errorHz.value(), -11250.0, 1e-3);

    // 3300 MHz needs M = 264000, which is above the 18-bit limit of 262143. The calculation is
    // refused, and the texts and the error stay as they were.
    state.requiredMHz = "3300";
    EXPECT_FALSE(ApplyCalculation(state).valid);
    EXPECT_EQ(state.mText, "8000");
    EXPECT_EQ(state.rText, "1536");
    EXPECT_NEAR(state.errorHz.value(), -11250.0, 1e-3);

    state.requiredMHz = "";
    EXPECT_TRUE(ApplyCalculation(state).valid);
    EXPECT_EQ(state.mText, "0");
}

TEST(Page2Writes, BadDividerTextsWriteNothing) {
    RegisterPage2State state = PowerOnPage2(true);
    // 262144 is one past the 18-bit M range. R 40000 is past the 15-bit range (32767), so no
    // writes result.
    for (const char* text : {"262144", "-1", "1e40"}) {
        state.mText = text;
        EXPECT_FALSE(DividerWrites(state)) << text;
    }
    state.mText = "71680";
    state.rText = "40000";
    EXPECT_FALSE(DividerWrites(state));
}

// The page marks the dividers the device's read-back does not show: after a write and its
// read-back nothing is marked; a new M or R is marked until it is written.
TEST(Page2Unwritten, FollowsTheDividerReadBack) {
    RegisterPage2State state = PowerOnPage2(true);
    const auto unwritten = [&state] {
        const UnwrittenDividers u = DividersNotWritten(state);
        return std::pair{u.m, u.r};
    };
    EXPECT_EQ(unwritten(), std::pair(true, true)) << "the device powers on with 0 and 0";

    // M 71680 = $01:$18:$00 with PLL E/D, Charge Pump E/D, lock and variant bits in $D2;
    // R 1536 = $06:$00.
    for (const auto& [address, value] : {std::pair<std::uint8_t, std::uint16_t>{0xD0, 0x00},
                                         {0xD1, 0x18},
                                         {0xD2, 0xF1},
                                         {0xD3, 0x00},
                                         {0xD4, 0x06}}) {
        ApplyReadBack(state, address, value);
    }
    EXPECT_EQ(unwritten(), std::pair(false, false));

    // 100 MHz changes M to 8000 but leaves R at 1536, which matches the read-back.
    state.requiredMHz = "100";
    ApplyCalculation(state);
    EXPECT_EQ(unwritten(), std::pair(true, false)) << "R stays as written";
    state.requiredMHz = "896";
    ApplyCalculation(state);
    EXPECT_EQ(unwritten(), std::pair(false, false)) << "back to what the device holds";
    // 25 kHz changes both dividers: M = 896e6/25000 = 35840 and R = 19.2e6/25000 = 768.
    state.comparisonKHz = "25";
    ApplyCalculation(state);
    EXPECT_EQ(unwritten(), std::pair(true, true));

    // An empty header reads all ones: no divider written there.
    state = PowerOnPage2(true);
    // With every byte 0xFF, M reads as 2^18-1 = 262143 and R as 2^15-1 = 32767. These texts are
    // the exact maximum values.
    state.mText = "262143";
    state.rText = "32767";
    for (std::uint8_t address = 0xD0; address <= 0xD4; ++address) {
        ApplyReadBack(state, address, 0xFF);
    }
    EXPECT_EQ(unwritten(), std::pair(false, false)) << "the 18 and 15 bits of all ones";
    state.mText = "262144";
    EXPECT_EQ(unwritten(), std::pair(true, false)) << "a text beyond the divider is never held";
}

TEST(Page2Writes, VcoControlFromItsFields) {
    RegisterPage2State state = PowerOnPage2(true);
    state.vco = {1, 3, 1, 3, 1, 1};
    // Each VCO field at its maximum fills all eight bits.
    EXPECT_EQ(VcoControlWrite(state), (RegisterWrite{0x25, 0xFF, 8}));
}

// D2 0x61 shows lock and the charge pump but not PLL enable. Compared with 0xE1, bit 7 is the PLL
// enable. The M text shows all of D2, flags included: 61 18 00.
TEST(Page2ReadBack, LockedD2WithChargePumpOnly) {
    RegisterPage2State state = PowerOnPage2(true);
    state.pllEnabled = true;
    ApplyReadBack(state, 0xD0, 0x00);
    ApplyReadBack(state, 0xD1, 0x18);
    ApplyReadBack(state, 0xD2, 0x61);
    EXPECT_EQ(state.ldSynth, "L");
    EXPECT_FALSE(state.pllEnabled);
    EXPECT_TRUE(state.chargePumpEnabled);
    EXPECT_EQ(state.ReadOnlyText(F::PllM), "611800");
    ApplyReadBack(state, 0xD3, 0x00);
    EXPECT_EQ(state.ReadOnlyText(F::PllR), "0000"); // $D4 of the previous read-back
    // R is shown as D4 then D3: 06 00.
    ApplyReadBack(state, 0xD4, 0x06);
    EXPECT_EQ(state.ReadOnlyText(F::PllR), "0600");
}

TEST(Page2ReadBack, UnlockedD2ClearsLdSynthAndBoxes) {
    RegisterPage2State state = PowerOnPage2(true);
    // 0xE1 sets lock and both boxes. 0x01 clears them and blanks LD Synth, and M shows 01 00 00
    // from the held D1 and D0.
    ApplyReadBack(state, 0xD2, 0xE1);
    EXPECT_EQ(state.ldSynth, "L");
    EXPECT_TRUE(state.pllEnabled);
    ApplyReadBack(state, 0xD2, 0x01);
    EXPECT_EQ(state.ldSynth, " ");
    EXPECT_FALSE(state.pllEnabled);
    EXPECT_FALSE(state.chargePumpEnabled);
    EXPECT_EQ(state.ReadOnlyText(F::PllM), "010000");
}

TEST(Page2ReadBack, D0AndD1WaitForD2) {
    RegisterPage2State state = PowerOnPage2(true);
    // D0 and D1 are held until D2 arrives. M is then shown as D2, D1, D0: 02 34 12.
    ApplyReadBack(state, 0xD0, 0x12);
    ApplyReadBack(state, 0xD1, 0x34);
    EXPECT_EQ(state.ReadOnlyText(F::PllM), "000000");
    ApplyReadBack(state, 0xD2, 0x02);
    EXPECT_EQ(state.ReadOnlyText(F::PllM), "023412");
}

TEST(Page2ReadBack, ReadRegFillsEveryField) {
    for (const PageForm form : {PageForm::Standard, PageForm::Plus}) {
        RegisterPage2State state = PowerOnPage2(true);
        const std::vector<std::pair<std::uint8_t, std::uint16_t>> device = {
            {0xE1, 0x5A},   {0xE2, 0xE0}, {0xE3, 0xF7}, {0xE4, 0x3F}, {0xE5, 0x87},
            {0xE7, 0x3F1F}, {0xD0, 0x00}, {0xD1, 0x18}, {0xD2, 0xE1}, {0xD3, 0x00},
            {0xD4, 0x06},   {0xD5, 0xFF}, {0xE6, 0x0C}};
        // Only the reads that the form's order lists are applied. Standard skips E5 and E7, so
        // those fields keep their power-on zeros.
        for (const RegisterRead& read : ReadOnlyBlockOrder(form)) {
            for (const auto& [address, value] : device) {
                if (address == read.address) {
                    ApplyReadBack(state, address, value);
                }
            }
        }
        EXPECT_EQ(state.ReadOnlyText(F::GenControl), "5A");
        EXPECT_EQ(state.ReadOnlyText(F::RxControl), "E0");
        EXPECT_EQ(state.ReadOnlyText(F::RxOffset), "F7");
        EXPECT_EQ(state.ReadOnlyText(F::Intermodulation), "3F");
        EXPECT_EQ(state.ReadOnlyText(F::RxGain), "0C");
        EXPECT_EQ(state.ReadOnlyText(F::PllM), "E11800");
        EXPECT_EQ(state.ReadOnlyText(F::PllR), "0600");
        EXPECT_EQ(state.ReadOnlyText(F::VcoControl), "FF");
        EXPECT_EQ(state.ldSynth, "L");
        EXPECT_TRUE(state.pllEnabled && state.chargePumpEnabled);
        // $D5 fills its field only: the VCO controls stay as they were.
        EXPECT_EQ(VcoControlWrite(state).value, 0x00);
        if (form == PageForm::Plus) {
            EXPECT_EQ(state.ReadOnlyText(F::OptionsControl), "87");
            EXPECT_EQ(state.ReadOnlyText(F::ExtendedRxOffset), "3F1F");
        } else {
            EXPECT_EQ(state.ReadOnlyText(F::OptionsControl), "00");
            EXPECT_EQ(state.ReadOnlyText(F::ExtendedRxOffset), "0000");
        }
    }
}

TEST(Page2ReadBack, OtherAddressesChangeNothing) {
    RegisterPage2State state = PowerOnPage2(true);
    const auto before = state.readOnly;
    // The writable addresses 0x13 and 0x25, and the neighbours just outside the D0–D5 and E1–E7
    // ranges, change no field and leave LD Synth blank.
    for (const std::uint8_t address : {0x00, 0x13, 0x25, 0xCF, 0xD6, 0xE0, 0xE8, 0xFF}) {
        ApplyReadBack(state, address, 0xFFFF);
    }
    EXPECT_EQ(state.readOnly, before);
    EXPECT_EQ(state.ldSynth, " ");
}

TEST(Page2WriteAll, OrderByForm) {
    // Standard writes the VCO control before the dividers, and Plus writes the dividers first.
    const auto standard = Page2WriteAllOrder(PageForm::Standard);
    const auto plus = Page2WriteAllOrder(PageForm::Plus);
    EXPECT_EQ(std::vector<Page2Write>(standard.begin(), standard.end()),
              (std::vector<Page2Write>{Page2Write::VcoControl, Page2Write::PllDividers}));
    EXPECT_EQ(std::vector<Page2Write>(plus.begin(), plus.end()),
              (std::vector<Page2Write>{Page2Write::PllDividers, Page2Write::VcoControl}));
}

} // namespace
} // namespace lk::device
