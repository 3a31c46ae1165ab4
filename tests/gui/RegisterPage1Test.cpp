// Register page 1 in each form against the simulated device: Write buttons, automatic writes,
// the slider and text rules, Write All in each page's order, and resets from the Q-Wire page.
#include "RegisterPageDriver.h"
#include "gui/CLS3100Sheet.h"
#include "sim/TargetDevice.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

namespace lk::test {
namespace {

// Field indexes of the register tables.
enum GeneralControl : std::size_t { kBias, kOperatingFrequency, kLowPower, kVco, kPll, kRx, kTx };
enum RxControl : std::size_t {
    kEnableMixer,
    kEnableBaseband,
    kEnableLna,
    kFilterBandwidth,
    kStepDoubler,
    kRxLoDivRatio
};
enum RxOffset : std::size_t { kQOffset, kIOffset };
enum OptionsControl : std::size_t { kEnhancedIp3, kQPowerDown, kIPowerDown, kLoPhase };
enum RxGain : std::size_t { kLnaGainStep, kLnaGain, kLnaZo, kBasebandVga };
// $14 has a single field, so its only index is 0.
constexpr std::size_t kIntermodulation = 0;

// Index into the sheet's tab widget; page 2 uses index 2.
constexpr int kPage1Tab = 1;

using RegisterPage1 = RegisterPageTest;

std::uint8_t OffsetRegister(bool plus) {
    return plus ? 0x17 : 0x13;
}
// The offset sliders run from 0 to twice this value, as checked below: 0 to 14 around 7 on
// standard forms, and 0 to 62 around 31 on Plus. Each step is 25 in the text.
int OffsetCentre(bool plus) {
    return plus ? 31 : 7;
}

TEST_P(RegisterPage1, WriteButtonsSendWhatTheControlsShow) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage1Tab);
        RegisterPageDriver page(sheet);
        ASSERT_EQ(page.Plus(), PlusVariant());
        sim::TargetDevice& device = Kit()->Device(1);

        page.SetCheck(0x11, kBias, true);
        page.Choose(0x11, kOperatingFrequency, 3);
        page.SetCheck(0x11, kTx, true);
        EXPECT_EQ(device.Register(0x11), 0x00) << "written before the button";
        page.Write(0x11);
        EXPECT_EQ(device.Register(0x11), 0xE1);

        // The enable bits are set when their boxes are cleared: clearing all three gives 0xE0
        // here, while clearing only LNA gives 0x20 in the auto-write test.
        for (const std::size_t enable : {kEnableMixer, kEnableBaseband, kEnableLna}) {
            page.SetCheck(0x12, enable, false);
        }
        page.Write(0x12);
        EXPECT_EQ(device.Register(0x12), 0xE0);
        page.Choose(0x12, kFilterBandwidth, 2);
        page.Choose(0x12, kRxLoDivRatio, 2);
        // Step Doubler is set on standard forms only, where it adds 0x04, giving 0xF6 against 0xF2
        // on Plus.
        if (!PlusVariant()) {
            page.SetCheck(0x12, kStepDoubler, true);
        }
        page.Write(0x12);
        EXPECT_EQ(device.Register(0x12), PlusVariant() ? 0xF2 : 0xF6);

        const std::uint8_t offset = OffsetRegister(PlusVariant());
        page.MoveSlider(offset, kIOffset, 2 * OffsetCentre(PlusVariant()));
        page.MoveSlider(offset, kQOffset, 0);
        EXPECT_EQ(device.Register(offset), PlusVariant() ? 0x2020 : 0x88);
        page.Write(offset);
        EXPECT_EQ(device.Register(offset), PlusVariant() ? 0x3F1F : 0xF7);

        page.MoveSlider(0x14, kIntermodulation, 45);
        // The text shows the slider position in decimal, and the register gets the same number, 45
        // being 0x2D.
        EXPECT_EQ(page.Text(0x14, kIntermodulation), "45");
        page.Write(0x14);
        EXPECT_EQ(device.Register(0x14), 45);

        page.Choose(0x16, kLnaGainStep, 3);
        page.Choose(0x16, kLnaGain, 1);
        page.SetCheck(0x16, kLnaZo, true);
        page.Choose(0x16, kBasebandVga, 7);
        page.Write(0x16);
        EXPECT_EQ(device.Register(0x16), 0xDF);

        if (PlusVariant()) {
            // Enhanced IP3 exists on the variant-16 device only; elsewhere its bit stays 0.
            auto* enhanced = Child<QCheckBox>(&page.Page1(), "field15_0");
            // The box exists on every Plus form but is visible only on variant 16.
            EXPECT_EQ(enhanced->isVisible(), Variant() == 16);
            // The box is clicked even where it is hidden, so the 0x80 difference between 0x87 and
            // 0x07 shows that the bit is held at 0 off variant 16.
            enhanced->click();
            page.SetCheck(0x15, kLoPhase, false);
            page.SetCheck(0x15, kIPowerDown, true);
            page.Write(0x15);
            EXPECT_EQ(device.Register(0x15), Variant() == 16 ? 0x87 : 0x07);
            // The hidden IQ DC Range box never shows.
            EXPECT_FALSE(Child<QCheckBox>(&page.Page1(), "field12_4")->isVisible());
        } else {
            // Standard forms have no Options Control box at all.
            EXPECT_EQ(page.Page1().findChild<QWidget*>("field15_0"), nullptr);
        }
    });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(RegisterPage1, AutoWriteSendsEveryChangeButNotTyping) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage1Tab);
        // Auto Write is a box on the sheet, not on the page, so it covers the whole sheet.
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        RegisterPageDriver page(sheet);
        sim::TargetDevice& device = Kit()->Device(1);

        page.SetCheck(0x11, kVco, true);
        // Each change writes the whole register at once, built from all of its controls.
        EXPECT_EQ(device.Register(0x11), 0x08);
        page.Choose(0x11, kOperatingFrequency, 2);
        // Frequency choice 2 adds 0x40 to the 0x08 VCO bit already written.
        EXPECT_EQ(device.Register(0x11), 0x48);

        page.SetCheck(0x12, kEnableLna, false);
        EXPECT_EQ(device.Register(0x12), 0x20);
        page.Choose(0x12, kFilterBandwidth, 1);
        EXPECT_EQ(device.Register(0x12), 0x28);
        if (!PlusVariant()) {
            page.SetCheck(0x12, kStepDoubler, true);
            EXPECT_EQ(device.Register(0x12), 0x2C);
        }

        const std::uint8_t offset = OffsetRegister(PlusVariant());
        const int centre = OffsetCentre(PlusVariant());
        page.MoveSlider(offset, kIOffset, centre + 1);
        EXPECT_EQ(device.Register(offset), PlusVariant() ? 0x2001 : 0x81);
        // At 25 per step, -50 asks for two steps below centre; only the direction is checked.
        page.Type(offset, kQOffset, QStringLiteral("-50"));
        EXPECT_LT(page.Slider(offset, kQOffset)->value(), centre) << "typing moves the slider";
        EXPECT_EQ(device.Register(offset), PlusVariant() ? 0x2001 : 0x81) << "but never writes";

        page.MoveSlider(0x14, kIntermodulation, 10);
        EXPECT_EQ(device.Register(0x14), 10);
        // The typed 20 moves the slider to 20, while the register keeps the 10 written by the
        // slider move.
        page.Type(0x14, kIntermodulation, QStringLiteral("20"));
        EXPECT_EQ(page.Slider(0x14, kIntermodulation)->value(), 20);
        EXPECT_EQ(device.Register(0x14), 10);

        page.SetCheck(0x16, kLnaZo, true);
        EXPECT_EQ(device.Register(0x16), 0x08);
        page.Choose(0x16, kBasebandVga, 2);
        EXPECT_EQ(device.Register(0x16), 0x0A);

        if (PlusVariant()) {
            page.SetCheck(0x15, kQPowerDown, true);
            EXPECT_EQ(device.Register(0x15), 0x08);
            page.SetCheck(0x15, kLoPhase, false);
            EXPECT_EQ(device.Register(0x15), 0x0B);
        }

        // Cleared, changes wait for their button again.
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        page.SetCheck(0x11, kTx, true);
        page.MoveSlider(0x14, kIntermodulation, 30);
        // Both registers keep the values written while Auto Write was on.
        EXPECT_EQ(device.Register(0x11), 0x48);
        EXPECT_EQ(device.Register(0x14), 10);
    });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(RegisterPage1, SlidersAndTheirTextsFollowEachOther) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage1Tab);
        RegisterPageDriver page(sheet);
        const std::uint8_t offset = OffsetRegister(PlusVariant());
        const int centre = OffsetCentre(PlusVariant());
        // Full scale is 7 × 25 = 175 on standard forms and 31 × 25 = 775 on Plus.
        const QString fullScale = PlusVariant() ? QStringLiteral("775") : QStringLiteral("175");
        QSlider* q = page.Slider(offset, kQOffset);
        QSlider* i = page.Slider(offset, kIOffset);
        ASSERT_TRUE(q != nullptr && i != nullptr);
        EXPECT_EQ(q->maximum(), 2 * centre);
        EXPECT_EQ(page.Slider(0x14, kIntermodulation)->maximum(), 63);

        page.MoveSlider(offset, kIOffset, 2 * centre);
        page.MoveSlider(offset, kQOffset, 0);
        EXPECT_EQ(page.Text(offset, kIOffset), fullScale);
        EXPECT_EQ(page.Text(offset, kQOffset), "-" + fullScale);

        // Each row types or pastes a Q offset text. A number between steps moves the slider one
        // step and keeps its text unchanged. A text that is not a number, including a pasted
        // leading plus, is replaced by "0" with the slider at centre. A leading space is accepted
        // and kept. An empty text centres the slider and stays empty.
        const struct {
            const char* text;
            bool pasted; // else typed key by key
            int position;
            const char* shown;
        } offsetTexts[] = {
            {"25", false, centre + 1, "25"},
            {"30", false, centre + 1, "30"}, // not rounded, not reformatted
            {"-25", false, centre - 1, "-25"},
            {"12x", false, centre, "0"}, // not a number: replaced by 0
            {"+25", true, centre, "0"},
            {" 25", true, centre + 1, " 25"},
            {"", false, centre, ""},
        };
        for (const auto& c : offsetTexts) {
            SCOPED_TRACE(c.text);
            // Pasting sets the whole text in one change, so no shorter text along the way moves
            // the slider.
            if (c.pasted) {
                page.Paste(offset, kQOffset, QString::fromLatin1(c.text));
            } else {
                page.Type(offset, kQOffset, QString::fromLatin1(c.text));
            }
            EXPECT_EQ(q->value(), c.position);
            EXPECT_EQ(page.Text(offset, kQOffset), c.shown);
        }
        // -175 or -775 is the bottom of the range, position 0.
        page.Type(offset, kQOffset, "-" + fullScale);
        EXPECT_EQ(q->value(), 0);
        page.MoveSlider(offset, kQOffset, centre);
        // Beyond the range the slider stays; pasted, so no shorter text moves it on the way.
        const QString beyond = PlusVariant() ? QStringLiteral("-776") : QStringLiteral("-176");
        page.Paste(offset, kQOffset, beyond);
        EXPECT_EQ(q->value(), centre);
        EXPECT_EQ(page.Text(offset, kQOffset), beyond);
        page.Paste(offset, kQOffset, QStringLiteral("1x"));
        EXPECT_EQ(page.Text(offset, kQOffset), "0");
        // A refused text leaves the slider where it was, here at centre.
        EXPECT_EQ(q->value(), centre);

        // Typed key by key, a letter is dropped ("4a" stays "4") and a third digit is not taken
        // ("123" stays "12"). A two-digit value above 63 stays shown, with the slider at its
        // maximum of 63.
        const struct {
            const char* typed;
            int position;
            const char* shown;
        } intermodulationTexts[] = {
            {"99", 63, "99"}, {"62", 62, "62"}, {"", 0, ""}, {"4a", 4, "4"}, {"123", 12, "12"}};
        for (const auto& c : intermodulationTexts) {
            SCOPED_TRACE(c.typed);
            page.Type(0x14, kIntermodulation, QString::fromLatin1(c.typed));
            EXPECT_EQ(page.Slider(0x14, kIntermodulation)->value(), c.position);
            EXPECT_EQ(page.Text(0x14, kIntermodulation), c.shown);
        }
    });
    EXPECT_TRUE(boxes.shown.empty());
}

using StepDoubler = ProgramTest;

TEST_F(StepDoubler, DoublesAndHalvesTheOffsetTextsButNotTheRegister) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage1Tab);
        RegisterPageDriver page(sheet);
        page.MoveSlider(0x13, kIOffset, 14);
        page.MoveSlider(0x13, kQOffset, 0);
        // Ticking Step Doubler doubles each text, from 175 to 350, without moving the sliders.
        page.SetCheck(0x12, kStepDoubler, true);
        EXPECT_EQ(page.Text(0x13, kIOffset), "350");
        EXPECT_EQ(page.Text(0x13, kQOffset), "-350");
        EXPECT_EQ(page.Slider(0x13, kIOffset)->value(), 14);
        page.Write(0x13);
        // 0xF7 is the same value the Write-button test gets without Step Doubler, so the register
        // does not change with it.
        EXPECT_EQ(Kit()->Device(1).Register(0x13), 0xF7);

        page.MoveSlider(0x13, kQOffset, 8);
        // Position 8 is one step above centre, so 25 doubled gives 50.
        EXPECT_EQ(page.Text(0x13, kQOffset), "50");
        // With doubled steps, -350 is the bottom of the range.
        page.Type(0x13, kQOffset, QStringLiteral("-350"));
        EXPECT_EQ(page.Slider(0x13, kQOffset)->value(), 0);
        page.MoveSlider(0x13, kQOffset, 7);
        // A text beyond the doubled range leaves the slider at 7.
        page.Paste(0x13, kQOffset, QStringLiteral("-351"));
        EXPECT_EQ(page.Slider(0x13, kQOffset)->value(), 7);

        page.SetCheck(0x12, kStepDoubler, false);
        EXPECT_EQ(page.Text(0x13, kIOffset), "175");
        // What the register holds, not the refused -351 halved.
        EXPECT_EQ(page.Text(0x13, kQOffset), "0");
        EXPECT_EQ(page.Slider(0x13, kQOffset)->value(), 7);
        page.MoveSlider(0x13, kQOffset, 6);
        // Position 6 is one step below centre, back to -25 once the steps are no longer doubled.
        EXPECT_EQ(page.Text(0x13, kQOffset), "-25");
    });
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, RegisterPage1, testing::ValuesIn(kKitVariants), VariantName);

} // namespace
} // namespace lk::test
