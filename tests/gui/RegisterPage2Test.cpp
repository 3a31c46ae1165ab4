// Register page 2 in each form against the simulated device: Calculate with its range checks,
// the divider writes with the lock read-back, VCO Control and Read Reg.
#include "RegisterPageDriver.h"
#include "device/PllDividers.h"
#include "device/ReadOnlyBlock.h"
#include "gui/CLS3100Sheet.h"
#include "sim/TargetDevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <utility>

namespace lk::test {
namespace {

using device::ReadOnlyField;

enum VcoControl : std::size_t {
    kFilterCalibration,
    kTxLoDivRatio,
    kLoInput,
    kNrAmplifierLevel,
    kNrAmplifier,
    kVcoBuffer
};
constexpr int kPage2Tab = 2;

using RegisterPage2 = RegisterPageTest;

// The variant bits the device shows in $D2 beside the PLL bits.
std::uint8_t VariantBits(std::uint8_t variant) {
    // Variants other than 4 and 16 add no bits, so standard forms show the PLL bits alone.
    return variant == 4 ? 0x04 : (variant == 16 ? 0x10 : 0x00);
}

// Upper-case hex, zero padded to the given digit count: Hex(0x600, 4) gives "0600".
QString Hex(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Reads $20 to $24 in address order; as the writes below show, these registers hold M and R
// between them.
std::vector<std::uint16_t> DividerRegisters(sim::TargetDevice& device) {
    std::vector<std::uint16_t> values;
    for (std::uint8_t address = 0x20; address <= 0x24; ++address) {
        values.push_back(device.Register(address));
    }
    return values;
}

TEST_P(RegisterPage2, WrittenDividersShowWhetherThePllLocks) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        RegisterPageDriver page(sheet);
        sim::TargetDevice& device = Kit()->Device(1);
        // The page starts with M = 71680 and R = 1536. 19.2 MHz / 1536 = 12.5 kHz and 71680 × 12.5
        // kHz = 896 MHz, so the error is 0.
        EXPECT_EQ(page.Page2Text("mDivider"), "71680");
        EXPECT_EQ(page.Page2Text("rDivider"), "1536");
        EXPECT_EQ(page.Page2Text("actualFrequency"), "896.000000 MHz");
        EXPECT_EQ(page.Page2Text("frequencyError"), "0 Hz");
        // A space means no lock; "L" means locked.
        EXPECT_EQ(page.Page2Text("ldSynth"), " ");

        page.SetPage2Check("pllBox", true);
        page.SetPage2Check("chargePumpBox", true);
        EXPECT_EQ(device.Register(0x22), 0x00) << "written before the button";
        page.Click("writePllButton");
        // M = 71680 is 0x011800: $20 takes 0x00 and $21 takes 0x18, and the top 0x01 sits in $22
        // beside the box bits (0xA1 with both boxes, 0x21 with only the charge pump). R = 1536 is
        // 0x0600, split over $23 and $24.
        EXPECT_EQ(DividerRegisters(device),
                  (std::vector<std::uint16_t>{0x00, 0x18, 0xA1, 0x00, 0x06}));
        EXPECT_EQ(page.Page2Text("ldSynth"), "L");
        const unsigned lockedD2 = 0xE1u | VariantBits(Variant());
        // The PllM field shows the $D2 read-back above 0x18 and 0x00. The locked 0xE1 differs from
        // the 0xA1 written by 0x40.
        EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::PllM), Hex(lockedD2 << 16 | 0x1800, 6));
        // PllR shows $24 and then $23.
        EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::PllR), "0600");

        // 980 MHz locks only on the Plus device, whose synthesiser reaches 1 GHz; 3000 MHz
        // never does.
        const struct {
            const char* required;
            const char* m;
            std::uint8_t pllControl;
            bool locks;
        } cases[] = {
            {"980", "78400", 0xA1, PlusVariant()},
            {"3000", "240000", 0xA3, false},
            {"896", "71680", 0xA1, true},
        };
        // M is the required frequency divided by 12.5 kHz: 980 MHz gives 78400 and 3000 MHz gives
        // 240000 (0x3A980), whose top bits 0x3 make $22 0xA3.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.required);
            page.TypeInto("requiredFrequency", QString::fromLatin1(c.required));
            page.Click("calculateButton");
            EXPECT_EQ(page.Page2Text("mDivider"), c.m);
            page.Click("writePllButton");
            EXPECT_EQ(device.Register(0x22), c.pllControl);
            EXPECT_EQ(page.Page2Text("ldSynth"), c.locks ? "L" : " ");
            // The page's lock mark must agree with the simulated device's own lock state.
            EXPECT_EQ(device.PllLocked(), c.locks);
        }

        // A frequency typed but not yet calculated stays while the page shows the read-back.
        page.TypeInto("requiredFrequency", QStringLiteral("123"));
        // The write puts the device's read-back into M and leaves the uncalculated 123 in its
        // field.
        page.Click("writePllButton");
        EXPECT_EQ(page.Page2Text("requiredFrequency"), "123");
        EXPECT_EQ(page.Page2Text("mDivider"), "71680");

        // Without PLL E/D nothing locks; the boxes follow what the device reads back.
        page.SetPage2Check("pllBox", false);
        page.Click("writePllButton");
        // Only the charge pump bit and M's top 0x01 remain.
        EXPECT_EQ(device.Register(0x22), 0x21);
        EXPECT_EQ(page.Page2Text("ldSynth"), " ");
        // The boxes are set again from the read-back.
        EXPECT_FALSE(Child<QCheckBox>(&page.Page2(), "pllBox")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(&page.Page2(), "chargePumpBox")->isChecked());
        EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::PllM),
                  Hex((0x21u | VariantBits(Variant())) << 16 | 0x1800, 6));
    });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(RegisterPage2, CalculateRefusesDividersOutOfRange) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        RegisterPageDriver page(sheet);
        // refusal: the limits the message names after its first line; null when accepted.
        const struct {
            const char* required;
            const char* comparison;
            const char* reference;
            const char* refusal;
            const char* m;
            const char* r;
            const char* actual;
            const char* error;
        } cases[] = {
            {"3300", "12.5", "19.2",
             "M = 264000 is above its maximum of 262143: the Required Frequency must be below "
             "3276.8 MHz at a Comparison Frequency of 12.5 kHz.",
             "71680", "1536", "896.000000 MHz", "0 Hz"},
            {"896", "12.5", "500",
             "R = 40000 is above its maximum of 32767: the Reference Frequency must be below "
             "409.6 MHz at a Comparison Frequency of 12.5 kHz.",
             "71680", "1536", "896.000000 MHz", "0 Hz"},
            {"3300", "5", "200",
             "M = 660000 is above its maximum of 262143: the Required Frequency must be below "
             "1310.72 MHz at a Comparison Frequency of 5 kHz.\n"
             "R = 40000 is above its maximum of 32767: the Reference Frequency must be below "
             "163.84 MHz at a Comparison Frequency of 5 kHz.",
             "71680", "1536", "896.000000 MHz", "0 Hz"},
            {"896", "0", "19.2", "The Comparison Frequency must be above 0 kHz.", "71680", "1536",
             "896.000000 MHz", "0 Hz"},
            {"896", "", "19.2", "The Comparison Frequency must be above 0 kHz.", "71680", "1536",
             "896.000000 MHz", "0 Hz"},
            {"", "12.5", "19.2", nullptr, "0", "1536", "0.000000 MHz", "0 Hz"},
            // 8000.9 truncates to 8000: the dividers give 100 MHz, 11.25 kHz short.
            {"100.01125", "12.5", "19.2", nullptr, "8000", "1536", "100.000000 MHz", "-11250 Hz"},
            {"896", "12.5", "", nullptr, "71680", "0", "-", "-"},
            // The field refuses the sign: 896 stands there.
            {"-896", "12.5", "19.2", nullptr, "71680", "1536", "896.000000 MHz", "0 Hz"},
        };
        // M's limit of 262143 is 2^18 − 1 and R's limit of 32767 is 2^15 − 1. 3300 MHz / 12.5 kHz
        // = 264000 and 500 MHz / 12.5 kHz = 40000; at 5 kHz both are too large, with one message
        // line each. A refused case leaves M, R and the results as they were, and an empty
        // reference gives R = 0 with "-" results.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.required) + " / " + c.comparison + " / " + c.reference);
            boxes.shown.clear();
            page.TypeInto("requiredFrequency", QString::fromLatin1(c.required));
            page.TypeInto("comparisonFrequency", QString::fromLatin1(c.comparison));
            page.TypeInto("referenceFrequency", QString::fromLatin1(c.reference));
            page.Click("calculateButton");
            // A refusal shows one box: the common invalid-dividers text, a newline, then the
            // case's limits.
            EXPECT_EQ(boxes.shown,
                      c.refusal != nullptr
                          ? std::vector<RecordedMessage>{ErrorMessage(
                                std::string(device::kInvalidDividersMessage) + "\n" + c.refusal)}
                          : std::vector<RecordedMessage>{});
            EXPECT_EQ(page.Page2Text("mDivider"), c.m);
            EXPECT_EQ(page.Page2Text("rDivider"), c.r);
            EXPECT_EQ(page.Page2Text("actualFrequency"), c.actual);
            EXPECT_EQ(page.Page2Text("frequencyError"), c.error);
            // Accepted cases change the fields, so 896 / 12.5 / 19.2 is calculated again to give
            // the next case the starting values it expects.
            if (c.refusal == nullptr) {
                page.TypeInto("requiredFrequency", QStringLiteral("896"));
                page.TypeInto("comparisonFrequency", QStringLiteral("12.5"));
                page.TypeInto("referenceFrequency", QStringLiteral("19.2"));
                page.Click("calculateButton");
            }
        }
        // Calculate writes nothing by itself.
        EXPECT_EQ(Kit()->Device(1).Register(0x24), 0x00);
    });
}

// M and R that the device does not hold are marked "not written" until a divider write puts
// them there; the fields stand still as the marks come and go.
TEST_P(RegisterPage2, DividersNotYetWrittenAreMarked) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        RegisterPageDriver page(sheet);
        auto* mMark = Child<QLabel>(&page.Page2(), "mNotWritten");
        auto* rMark = Child<QLabel>(&page.Page2(), "rNotWritten");
        // A mark counts as shown when its label is not hidden; the first value is for M and the
        // second for R.
        const auto marks = [&] { return std::pair{!mMark->isHidden(), !rMark->isHidden()}; };
        auto* mField = Child<QLineEdit>(&page.Page2(), "mDivider");
        auto* rField = Child<QLineEdit>(&page.Page2(), "rDivider");
        const auto fieldPlaces = [&] {
            // Lays out what the marks changed now; turning the event loop would run the
            // program's next steps.
            mField->parentWidget()->layout()->activate();
            return std::pair{mField->pos(), rField->pos()};
        };

        EXPECT_EQ(mMark->text(), QStringLiteral("not written"));
        EXPECT_EQ(marks(), std::pair(true, true)) << "the device starts with M and R at 0";
        const auto places = fieldPlaces();
        // Writing puts the calculated M and R into the device, so both marks go.
        page.Click("writePllButton");
        EXPECT_EQ(marks(), std::pair(false, false));
        EXPECT_EQ(fieldPlaces(), places) << "the fields moved";

        // Each step: the required and comparison frequencies, Calculate or Write, the marks.
        const struct {
            const char* required;
            const char* comparison;
            const char* button;
            std::pair<bool, bool> marked;
        } steps[] = {
            {"100", "12.5", "calculateButton", {true, false}},
            {"896", "12.5", "calculateButton", {false, false}},  // what the device holds
            {"3300", "12.5", "calculateButton", {false, false}}, // refused: nothing changes
            {"896", "25", "calculateButton", {true, true}},
            {"896", "25", "writePllButton", {false, false}},
        };
        // 100 MHz changes only M, to 8000, and going back to 896 matches the device again. At 25
        // kHz both dividers change, M to 35840 and R to 768, and stay marked until Write puts them
        // in the device.
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.required) + " / " + step.comparison + " " + step.button);
            page.TypeInto("requiredFrequency", QString::fromLatin1(step.required));
            page.TypeInto("comparisonFrequency", QString::fromLatin1(step.comparison));
            page.Click(step.button);
            EXPECT_EQ(marks(), step.marked);
        }
        EXPECT_EQ(boxes.shown.size(), 1u) << "only the refused calculation's message";

        // The device changed behind the page's back: Read Reg shows it.
        Kit()->Device(1).Write(0x23, 0x01, 1);
        page.Click("readRegButton");
        EXPECT_EQ(marks(), std::pair(false, true));

        // With Auto Write a calculation is written at once.
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        page.TypeInto("requiredFrequency", QStringLiteral("100"));
        // With Auto Write on, the 100 MHz result is written at once, so no mark shows.
        page.Click("calculateButton");
        EXPECT_EQ(marks(), std::pair(false, false));
        EXPECT_EQ(fieldPlaces(), places) << "the fields moved";
    });
}

// Written to an empty header, the dividers stay marked: the device's read-back shows all ones.
using EmptyHeaderPage2 = ProgramTest;

TEST_F(EmptyHeaderPage2, DividersWrittenThereStayMarked) {
    // Header 1 has no device, so the read-back never matches the M and R written.
    SetKit("header1=none");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        RegisterPageDriver page(sheet);
        page.Click("writePllButton");
        EXPECT_FALSE(Child<QLabel>(&page.Page2(), "mNotWritten")->isHidden());
        EXPECT_FALSE(Child<QLabel>(&page.Page2(), "rNotWritten")->isHidden());
    });
}

TEST_P(RegisterPage2, CalculateWithAutoWriteWritesTheDividers) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        RegisterPageDriver page(sheet);
        sim::TargetDevice& device = Kit()->Device(1);
        // With Auto Write on, ticking the box writes the dividers, and $22 holds 0x21: the charge
        // pump bit beside M's top 0x01.
        page.SetPage2Check("chargePumpBox", true); // writes and reads back at once
        EXPECT_EQ(DividerRegisters(device),
                  (std::vector<std::uint16_t>{0x00, 0x18, 0x21, 0x00, 0x06}));
        EXPECT_EQ(page.ReadOnlyText(ReadOnlyField::PllR), "0600");
        page.TypeInto("requiredFrequency", QStringLiteral("100"));
        EXPECT_EQ(device.Register(0x21), 0x18) << "typing writes nothing";
        page.Click("calculateButton");
        // M = 8000 is 0x1F40, giving 0x40 and 0x1F. $22 keeps only the charge pump bit, 0x20,
        // because M's top bits are now 0.
        EXPECT_EQ(DividerRegisters(device),
                  (std::vector<std::uint16_t>{0x40, 0x1F, 0x20, 0x00, 0x06}));
        page.SetCheck(0x25, kVcoBuffer, true);
        // VCO Buffer alone is 0x01, and Tx LO choice 3 adds 0x60.
        EXPECT_EQ(device.Register(0x25), 0x01);
        page.Choose(0x25, kTxLoDivRatio, 3);
        EXPECT_EQ(device.Register(0x25), 0x61);
    });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(RegisterPage2, VcoControlAndReadReg) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        sheet.Tabs().setCurrentIndex(kPage2Tab);
        RegisterPageDriver page(sheet);
        sim::TargetDevice& device = Kit()->Device(1);

        for (const std::size_t check : {kFilterCalibration, kLoInput, kNrAmplifier, kVcoBuffer}) {
            page.SetCheck(0x25, check, true);
        }
        page.Choose(0x25, kTxLoDivRatio, 3);
        page.Choose(0x25, kNrAmplifierLevel, 3);
        EXPECT_EQ(device.Register(0x25), 0x00) << "written before the button";
        page.Write(0x25);
        // Every check set and both choices at their highest fill all eight bits.
        EXPECT_EQ(device.Register(0x25), 0xFF);
        for (const std::size_t check : {kFilterCalibration, kLoInput, kNrAmplifier, kVcoBuffer}) {
            page.SetCheck(0x25, check, false);
        }
        page.Choose(0x25, kTxLoDivRatio, 0);
        page.Choose(0x25, kNrAmplifierLevel, 0);
        page.Write(0x25);
        EXPECT_EQ(device.Register(0x25), 0x00);

        // Every read-only field before and after Read Reg.
        const std::pair<std::uint8_t, std::uint16_t> registers[] = {
            {0x11, 0x5A}, {0x12, 0xE0}, {0x13, 0xF7},  {0x14, 0x3F}, {0x15, 0x87},
            {0x16, 0x0C}, {0x20, 0x00}, {0x21, 0x18},  {0x22, 0xA1}, {0x23, 0x00},
            {0x24, 0x06}, {0x25, 0xFF}, {0x17, 0x3F1F}};
        for (const auto& [address, value] : registers) {
            device.Write(address, value, address == 0x17 ? 2 : 1);
        }
        // The device reads back $22's 0xA1 as 0xE1 plus the variant bits, as after the locked
        // write earlier.
        const unsigned d2 = 0xE1u | VariantBits(Variant());
        const std::pair<ReadOnlyField, QString> fields[] = {
            {ReadOnlyField::GenControl, "5A"},
            {ReadOnlyField::RxControl, "E0"},
            {ReadOnlyField::RxOffset, "F7"},
            {ReadOnlyField::Intermodulation, "3F"},
            {ReadOnlyField::OptionsControl, PlusVariant() ? "87" : "<none>"},
            {ReadOnlyField::RxGain, "0C"},
            {ReadOnlyField::ExtendedRxOffset, PlusVariant() ? "3F1F" : "<none>"},
            {ReadOnlyField::PllM, Hex(d2 << 16 | 0x1800, 6)},
            {ReadOnlyField::PllR, "0600"},
            {ReadOnlyField::VcoControl, "FF"},
        };
        for (const auto& [field, text] : fields) {
            // Before Read Reg, each field shows zeros in its own width as given by HexDigitsOf.
            const int digits = device::HexDigitsOf(field);
            EXPECT_EQ(page.ReadOnlyText(field), text == "<none>" ? text : QString(digits, '0'))
                << "before, field " << int(field);
        }
        page.Click("readRegButton");
        for (const auto& [field, text] : fields) {
            EXPECT_EQ(page.ReadOnlyText(field), text) << "field " << int(field);
        }
        // Read Reg also sets the lock mark and both PLL boxes from the read-back.
        EXPECT_EQ(page.Page2Text("ldSynth"), "L");
        EXPECT_TRUE(Child<QCheckBox>(&page.Page2(), "pllBox")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(&page.Page2(), "chargePumpBox")->isChecked());
        // $D5 fills its field only; the VCO controls keep what the user set.
        EXPECT_FALSE(page.IsChecked(0x25, kVcoBuffer));
    });
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, RegisterPage2, testing::ValuesIn(kKitVariants), VariantName);

} // namespace
} // namespace lk::test
