// The register pages with the rest of the sheet: Write All in each page's order, Gen. and HW
// Reset bringing every page back to power-on, and a failed access ending the program.
#include "RegisterPageDriver.h"
#include "device/RegisterPage1State.h"
#include "gui/CKelPage01.h"
#include "gui/CLS3100Sheet.h"
#include "link/SimDriver.h"
#include "sim/TargetDevice.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

namespace lk::test {
namespace {

// Fields that both forms of page 1 have at the same place, and one of VCO Control.
constexpr std::size_t kBias = 0;
// Field indexes count within their own register, which is why several registers share index 0.
constexpr std::size_t kEnableLna = 2;
constexpr std::size_t kStepDoubler = 4;
constexpr std::size_t kQOffset = 0;
constexpr std::size_t kLoPhase = 3;
constexpr std::size_t kLnaZo = 2;
constexpr std::size_t kVcoBuffer = 5;

// The five divider registers 0x20 to 0x24 are written in address order, then 0xD0 to 0xD4 are read
// back.
std::vector<SentFrame> DividerWritesAndReadBack() {
    return {Write8(0x20, 0x00), Write8(0x21, 0x18), Write8(0x22, 0x01), Write8(0x23, 0x00),
            Write8(0x24, 0x06), Read8(0xD0),        Read8(0xD1),        Read8(0xD2),
            Read8(0xD3),        Read8(0xD4)};
}

// Power-on values of both pages, in the order Write All sends them for the variant.
std::vector<SentFrame> PowerOnWriteAll(bool plus) {
    // The two forms differ in more than order. Plus sends 0x17 as a 16-bit write where standard
    // writes 0x13, and Plus writes 0x25 after the dividers while standard writes it before them.
    std::vector<SentFrame> frames;
    if (plus) {
        frames = {Write8(0x11, 0x00), Write8(0x12, 0x00), Write16(0x17, 0x2020),
                  Write8(0x15, 0x00), Write8(0x14, 0x00), Write8(0x16, 0x00)};
        const auto dividers = DividerWritesAndReadBack();
        frames.insert(frames.end(), dividers.begin(), dividers.end());
        frames.push_back(Write8(0x25, 0x00));
    } else {
        frames = {Write8(0x12, 0x00), Write8(0x11, 0x00), Write8(0x16, 0x00),
                  Write8(0x13, 0x88), Write8(0x14, 0x00), Write8(0x25, 0x00)};
        const auto dividers = DividerWritesAndReadBack();
        frames.insert(frames.end(), dividers.begin(), dividers.end());
    }
    return frames;
}

using WriteAll = RegisterPageTest;

TEST_P(WriteAll, SendsBothPagesInTheirOrderShownOrNot) {
    // The recording table replaces the simulated link for this run only. The kit's simulated
    // device still receives every write.
    RunOn(RecordingLink::Table(), [&](CLS3100Sheet& sheet) {
        auto* writeAll = Child<QPushButton>(&sheet, "writeAllButton");
        // Straight after start-up, the register pages never shown: their power-on values.
        RecordingLink::Start();
        writeAll->click();
        EXPECT_EQ(RecordingLink::Stop(), PowerOnWriteAll(PlusVariant()));
        // These checks confirm that the frames reached the simulated device, not just the
        // recorder: the offset register holds its power-on value and 0x21 holds its divider byte.
        EXPECT_EQ(Kit()->Device(1).Register(PlusVariant() ? 0x17 : 0x13),
                  PlusVariant() ? 0x2020 : 0x88);
        EXPECT_EQ(Kit()->Device(1).Register(0x21), 0x18);

        // Afterwards what the pages hold.
        sheet.Tabs().setCurrentIndex(1);
        // The driver is built only after the tab switch. The first Write All ran before any page
        // had been shown.
        RegisterPageDriver page(sheet);
        page.SetCheck(0x11, kBias, true);
        page.SetCheck(0x16, kLnaZo, true);
        page.SetCheck(0x25, kVcoBuffer, true);
        page.SetPage2Check("pllBox", true);
        page.SetPage2Check("chargePumpBox", true);
        writeAll->click();
        sim::TargetDevice& device = Kit()->Device(1);
        // With only Bias set, 0x11 goes from 0x00 to 0x80. LNA Zo takes 0x16 from 0x00 to 0x08,
        // and VCO Buffer takes 0x25 from 0x00 to 0x01.
        EXPECT_EQ(device.Register(0x11), 0x80);
        EXPECT_EQ(device.Register(0x16), 0x08);
        EXPECT_EQ(device.Register(0x25), 0x01);
        // The two page-2 boxes take divider register 0x22 from its power-on 0x01 to 0xA1.
        EXPECT_EQ(device.Register(0x22), 0xA1);
        // The read-back inside Write All turns ldSynth from its power-on blank into "L".
        EXPECT_EQ(page.Page2Text("ldSynth"), "L");
    });
    // Checks that the program fixture recorded no shown boxes for the whole run.
    EXPECT_TRUE(boxes.shown.empty());
}

// One instance per entry of kKitVariants: standard, plus4 and plus16.
INSTANTIATE_TEST_SUITE_P(Variants, WriteAll, testing::ValuesIn(kKitVariants), VariantName);

// Moves every kind of control of both pages away from its power-on value.
void Scribble(RegisterPageDriver& page) {
    // The form decides which fields exist. LO Phase is found only on the Plus form and Step
    // Doubler only on the standard one.
    const bool plus = page.Plus();
    page.SetCheck(0x11, kBias, true);
    page.SetCheck(0x12, kEnableLna, false);
    if (plus) {
        page.SetCheck(0x15, kLoPhase, false);
    } else {
        page.SetCheck(0x12, kStepDoubler, true);
    }
    // Position 0 moves the offset slider off its power-on position of 31 (Plus) or 7 (standard).
    page.MoveSlider(plus ? 0x17 : 0x13, kQOffset, 0);
    page.MoveSlider(0x14, 0, 40);
    page.SetCheck(0x25, kVcoBuffer, true);
    page.SetPage2Check("pllBox", true);
    // Calculate turns 100 into mDivider "8000". The power-on pair 896 and 71680 has the same ratio
    // of 80.
    page.TypeInto("requiredFrequency", QStringLiteral("100"));
    page.Click("calculateButton");
    // Read Reg fills the read-only fields from the device, which the test has set so that
    // GenControl reads "5A".
    page.Click("readRegButton");
}

void ExpectPowerOn(RegisterPageDriver& page) {
    const bool plus = page.Plus();
    const device::RegisterPage1State powerOn =
        device::PowerOnPage1(plus ? device::PageForm::Plus : device::PageForm::Standard);
    // The page's state is compared whole against the power-on state for its form, and only then
    // are individual widgets checked.
    EXPECT_EQ(page.Page1().State().values, powerOn.values);
    EXPECT_EQ(page.Page1().State().texts, powerOn.texts);
    EXPECT_EQ(page.Page1().State().stepDoubler, 1);
    EXPECT_FALSE(page.IsChecked(0x11, kBias));
    EXPECT_TRUE(page.IsChecked(0x12, kEnableLna));
    const std::uint8_t offset = plus ? 0x17 : 0x13;
    // The slider sits at 31 or 7 while its edit shows "0", so a reset must bring back both the
    // position and the text.
    EXPECT_EQ(page.Slider(offset, kQOffset)->value(), plus ? 31 : 7);
    EXPECT_EQ(page.Text(offset, kQOffset), "0");
    EXPECT_EQ(page.Slider(0x14, 0)->value(), 0);
    EXPECT_EQ(page.Text(0x14, 0), "0");
    if (plus) {
        EXPECT_TRUE(page.IsChecked(0x15, kLoPhase));
    } else {
        EXPECT_FALSE(page.IsChecked(0x12, kStepDoubler));
    }

    EXPECT_FALSE(page.IsChecked(0x25, kVcoBuffer));
    const std::pair<const char*, const char*> texts[] = {{"requiredFrequency", "896"},
                                                         {"comparisonFrequency", "12.5"},
                                                         {"referenceFrequency", "19.2"},
                                                         {"mDivider", "71680"},
                                                         {"rDivider", "1536"},
                                                         {"ldSynth", " "},
                                                         {"actualFrequency", "896.000000 MHz"}};
    for (const auto& [name, text] : texts) {
        EXPECT_EQ(page.Page2Text(name), text) << name;
    }
    // The box is read directly because the driver has no page-2 checked getter.
    EXPECT_FALSE(Child<QCheckBox>(&page.Page2(), "pllBox")->isChecked());
    EXPECT_EQ(page.ReadOnlyText(device::ReadOnlyField::GenControl), "00");
    EXPECT_EQ(page.ReadOnlyText(device::ReadOnlyField::PllM), "000000");
}

using Resets = RegisterPageTest;

TEST_P(Resets, BringEveryRegisterPageBackToPowerOn) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        // All four pages are used, so the pair not shown for this variant must reset as well.
        const auto pages = sheet.RegisterPages();
        // The standard pair and the Plus pair, shown or not.
        std::vector<RegisterPageDriver> drivers = {
            RegisterPageDriver(dynamic_cast<CRegisterPage1*>(pages[0]),
                               dynamic_cast<CRegisterPage2*>(pages[1])),
            RegisterPageDriver(dynamic_cast<CRegisterPage1*>(pages[2]),
                               dynamic_cast<CRegisterPage2*>(pages[3]))};
        // Gives Read Reg a nonzero value to show, so a reset to "00" can be seen.
        Kit()->Device(1).Write(0x11, 0x5A, 1);
        auto* controlPage = sheet.findChild<CKelPage01*>();
        // Each reset gets a fresh round of scribbling, so the second button is not tested on pages
        // the first one already cleared.
        for (const char* reset : {"generalResetButton", "hardwareResetButton"}) {
            SCOPED_TRACE(reset);
            for (RegisterPageDriver& page : drivers) {
                Scribble(page);
                // These preconditions confirm that the scribbling took hold. Without them a reset
                // that did nothing would still pass.
                ASSERT_EQ(page.Page2Text("mDivider"), "8000");
                ASSERT_EQ(page.ReadOnlyText(device::ReadOnlyField::GenControl), "5A");
            }
            // The reset buttons live on the control page, which is found by type rather than by
            // name.
            Child<QPushButton>(controlPage, reset)->click();
            for (RegisterPageDriver& page : drivers) {
                SCOPED_TRACE(page.Plus() ? "Plus pages" : "standard pages");
                ExpectPowerOn(page);
            }
            // Checks that the reset reached the device and did not only redraw the pages.
            EXPECT_EQ(Kit()->Device(1).Register(0x11), 0x00);
            // Sets the device value again so the next button's Read Reg has something to show.
            Kit()->Device(1).Write(0x11, 0x5A, 1);
        }
    });
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, Resets, testing::ValuesIn(kKitVariants), VariantName);

using RegisterPageFailures = ProgramTest;

TEST_F(RegisterPageFailures, ShowTheErrorOnceAndEndTheProgram) {
    using device::ReadOnlyField;
    // Each case gives the kit variant, the frame the link fails on, what the user does, and an
    // optional check made after the failure.
    const struct {
        const char* name;
        const char* kit;
        std::vector<std::uint8_t> failingFrame;
        std::function<void(CLS3100Sheet&, RegisterPageDriver&)> act;
        std::function<void(RegisterPageDriver&)> check;
    } cases[] = {
        {"Write Gen Ctrl Reg",
         "header1=standard",
         {0x7E, 0x02, 0x11},
         [](CLS3100Sheet&, RegisterPageDriver& page) { page.Write(0x11); },
         {}},
        {"Extended Rx Offset",
         "header1=plus4",
         {0x7E, 0x03, 0x17},
         [](CLS3100Sheet&, RegisterPageDriver& page) { page.Write(0x17); },
         {}},
        {"automatic write",
         "header1=standard",
         {0x7E, 0x02, 0x12},
         [](CLS3100Sheet& sheet, RegisterPageDriver& page) {
             // Turning on automatic write makes the next checkbox change send register 0x12 at
             // once, with no Write click.
             Child<QCheckBox>(&sheet, "autoWriteBox")->click();
             page.SetCheck(0x12, kEnableLna, false);
         },
         {}},
        // Write All stops at the first failure: neither page tries any further.
        {"Write All",
         "header1=standard",
         {0x7E, 0x02, 0x16},
         [](CLS3100Sheet& sheet, RegisterPageDriver&) {
             Child<QPushButton>(&sheet, "writeAllButton")->click();
         },
         {}},
        {"Write All, Plus dividers",
         "header1=plus16",
         {0x7E, 0x02, 0x21},
         [](CLS3100Sheet& sheet, RegisterPageDriver&) {
             Child<QPushButton>(&sheet, "writeAllButton")->click();
         },
         {}},
        {"divider write",
         "header1=standard",
         {0x7E, 0x02, 0x22},
         [](CLS3100Sheet&, RegisterPageDriver& page) { page.Click("writePllButton"); },
         [](RegisterPageDriver& page) { EXPECT_EQ(page.Page2Text("ldSynth"), " "); }},
        {"divider read-back",
         "header1=standard",
         {0x7E, 0x04, 0xD2},
         [](CLS3100Sheet&, RegisterPageDriver& page) {
             page.SetPage2Check("pllBox", true);
             page.SetPage2Check("chargePumpBox", true);
             page.Click("writePllButton");
         },
         [](RegisterPageDriver& page) { EXPECT_EQ(page.Page2Text("ldSynth"), " "); }},
        {"VCO Control",
         "header1=plus4",
         {0x7E, 0x02, 0x25},
         [](CLS3100Sheet&, RegisterPageDriver& page) { page.Write(0x25); },
         {}},
        // Fields read before the failure keep their new values.
        {"Read Reg",
         "header1=standard",
         {0x7E, 0x04, 0xE3},
         [](CLS3100Sheet&, RegisterPageDriver& page) {
             // The value is set inside the action because each case starts a new program on a
             // freshly chosen kit.
             ActiveSimKit()->Device(1).Write(0x11, 0x5A, 1);
             page.Click("readRegButton");
         },
         [](RegisterPageDriver& page) {
             EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::GenControl), "5A");
             EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::RxOffset), "00");
         }},
        {"Read Reg, 16-bit",
         "header1=plus16",
         {0x7E, 0x05, 0xE7},
         [](CLS3100Sheet&, RegisterPageDriver& page) { page.Click("readRegButton"); },
         [](RegisterPageDriver& page) {
             EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::OptionsControl), "00");
             EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::ExtendedRxOffset), "0000");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit is set per case because the cases mix the standard and Plus variants.
        SetKit(c.kit);
        ExpectCommunicationFailureEndsProgram(c.failingFrame, [&](CLS3100Sheet& sheet) {
            RegisterPageDriver page(sheet);
            c.act(sheet, page);
            // An empty std::function is false, so cases without a check skip this call.
            if (c.check) {
                c.check(page);
            }
        });
    }
}

} // namespace
} // namespace lk::test
