// Register settings in the window: Save and Load through the sheet's Settings menu, a file of
// the other form, damaged files, Compare after a change behind the pages' back, and the bus log.
#include "GuiTestSupport.h"
#include "ScriptPageSupport.h"
#include "gui/CBusLogDialog.h"
#include "gui/CLS3100Sheet.h"
#include "gui/DifferenceMark.h"
#include "gui/RegisterFieldGroup.h"
#include "gui/RegisterPage1.h"
#include "gui/RegisterPage2.h"
#include "gui/SettingsCommands.h"
#include "settings/SettingsFile.h"
#include "sim/TargetDevice.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace lk::test {
namespace {

// Fixture whose helpers build settings that differ from the running sheet's, and read back what
// the simulated device holds so it can be set against what Write All would send.
class SettingsFiles : public ScriptPageTest {
protected:
    // Settings every field of which differs from power-on where the form lets it.
    static settings::RegisterSettings Changed(const CLS3100Sheet& sheet) {
        // Starting from the sheet's own page settings keeps its form and variant code. Fields not
        // shown for that variant keep the sheet's values.
        settings::RegisterSettings pages = sheet.PageSettings();
        const auto registers = device::Page1Registers(pages.page1.form);
        // registers[r].address together with the field index f names each field, the same pair the
        // tests pass to FieldControlName and SetFieldValue.
        for (std::size_t r = 0; r < registers.size(); ++r) {
            for (std::size_t f = 0; f < registers[r].fields.size(); ++f) {
                const device::FieldInfo& field = registers[r].fields[f];
                if (device::FieldShownFor(field, pages.variantCode)) {
                    // (powerOn + 1) mod (maximum + 1) moves each value one step and wraps at the
                    // top. Power-on 3 with maximum 3 gives 0, and power-on 0 with maximum 7 gives
                    // 1. A field whose maximum is 0 stays at 0, which is the case the "where the
                    // form lets it" in the comment above allows for.
                    device::SetFieldValue(pages.page1, {registers[r].address, f},
                                          (field.powerOn + 1) %
                                              (device::ControlMaximum(field) + 1));
                }
            }
        }
        pages.page2.requiredMHz = "433.92";
        // The calculation runs before the PLL flag and VCO entry are set, so those two hold the
        // values given here whatever the calculation wrote.
        device::ApplyCalculation(pages.page2);
        pages.page2.pllEnabled = true;
        pages.page2.vco[1] = 3;
        return pages;
    }
    // Returns one value per Write All step, in step order, so it lines up index by index with
    // Written(s). Equality then means each step's value is what its register now holds on header
    // s.header.
    static std::vector<std::uint16_t> DeviceHolds(sim::Kit& kit,
                                                  const settings::RegisterSettings& s) {
        std::vector<std::uint16_t> held;
        // The optional result is dereferenced without a check, so s must be settings that
        // WriteAllSteps accepts.
        const auto steps = *settings::WriteAllSteps(s);
        for (const settings::WriteStep& step : steps) {
            held.push_back(kit.Device(s.header).Register(step.write.address));
        }
        return held;
    }
    // The values Write All would send for s, in the order it sends them.
    static std::vector<std::uint16_t> Written(const settings::RegisterSettings& s) {
        std::vector<std::uint16_t> values;
        const auto steps = *settings::WriteAllSteps(s);
        for (const settings::WriteStep& step : steps) {
            values.push_back(step.write.value);
        }
        return values;
    }
    // Compares only the page contents, so settings that differ in header or variant still count as
    // the same here.
    static void ExpectSamePages(const settings::RegisterSettings& a,
                                const settings::RegisterSettings& b) {
        EXPECT_EQ(a.page1.values, b.page1.values);
        EXPECT_EQ(a.page1.texts, b.page1.texts);
        EXPECT_EQ(a.page2.requiredMHz, b.page2.requiredMHz);
        EXPECT_EQ(a.page2.mText, b.page2.mText);
        EXPECT_EQ(a.page2.rText, b.page2.rText);
        EXPECT_EQ(a.page2.pllEnabled, b.page2.pllEnabled);
        EXPECT_EQ(a.page2.vco, b.page2.vco);
    }
    // One fixed file name in the test folder, shared by Save, Load and the file written ahead of
    // time.
    QString SavedFile() const { return FolderPath(QStringLiteral("setup.lks.json")); }
};

TEST_F(SettingsFiles, SaveThenLoadRestoresThePagesAndWritesThemOnceConfirmed) {
    // The kit is chosen before the program runs, so the sheet starts up on that header type.
    SetKit("header1=plus16");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ShortenBoardWaits(sheet);
        const settings::RegisterSettings changed = Changed(sheet);
        // The pages are loaded straight from the settings, and the device is not written yet.
        sheet.TakePageSettings(changed);
        // The answer is queued before Ctrl+S so the save dialog returns this path without waiting
        // for a user.
        files.saveAnswers.push_back(SavedFile());
        // Shortcuts reach the active window only, so without this the key click would do nothing.
        QApplication::setActiveWindow(&sheet);
        QTest::keyClick(&sheet, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFile::exists(SavedFile()));
        EXPECT_EQ(files.saveRequests.back().caption, QStringLiteral("Save Settings"));

        // Resetting the pages first means ExpectSamePages below can only pass if the load restored
        // them.
        sheet.ResetRegisterPages();
        // Declined: the pages take the file, the device stays as it was.
        files.openAnswers.push_back(SavedFile());
        // No is queued for the question the load asks about writing to the device.
        answering.answers.push_back(QMessageBox::No);
        QTest::keyClick(&sheet, Qt::Key_O, Qt::ControlModifier);
        ExpectSamePages(sheet.PageSettings(), changed);
        // The device still holds the start-up values, which differ from at least one step value in
        // the changed settings.
        EXPECT_NE(DeviceHolds(*Kit(), changed), Written(changed));
        ASSERT_FALSE(answering.shown.empty());
        EXPECT_EQ(answering.shown.back().text, "Write the loaded settings to the device now?");

        // Agreed: written in Write All's order.
        sheet.ResetRegisterPages();
        // This Yes answers the same write question, this time for the LoadFile call below, which
        // takes the same path as Ctrl+O.
        answering.answers.push_back(QMessageBox::Yes);
        ASSERT_TRUE(sheet.Settings().LoadFile(SavedFile()));
        ExpectSamePages(sheet.PageSettings(), changed);
        EXPECT_EQ(DeviceHolds(*Kit(), changed), Written(changed));
        // The path was saved once and loaded twice, yet the recent list holds it once, so a
        // repeated path is not added again.
        EXPECT_EQ(sheet.Settings().RecentFiles(), QStringList{SavedFile()});
    });
}

TEST_F(SettingsFiles, AFileOfTheOtherFormLoadsWhatBothShareAndUnderAutoWriteWritesAtOnce) {
    // The file is built and saved in the standard form without the window, then loaded by a sheet
    // on the other form.
    settings::RegisterSettings standard = settings::PowerOnSettings(0);
    device::SetFieldValue(standard.page1, {0x16, 0}, 3); // LNA Gain Step +2.8dB
    // The Plus kit does not load field 0 of $13, and the information message below names it among
    // the skipped fields.
    device::SetFieldValue(standard.page1, {0x13, 0}, 2);
    std::string error;
    // On failure the reason from SaveSettingsFile is printed with the assertion.
    ASSERT_TRUE(settings::SaveSettingsFile(SavedFile().toStdString(), standard, error)) << error;
    SetKit("header1=plus4");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ShortenBoardWaits(sheet);
        // Auto Write is switched on from a register tab, so the load below writes at once and asks
        // no Yes/No question.
        sheet.Tabs().setCurrentIndex(1);
        Child<QCheckBox>(&sheet, "autoWriteBox")->click();
        // Counting the messages first lets the next check prove the load showed exactly one.
        const std::size_t shownBefore = answering.shown.size();
        ASSERT_TRUE(sheet.Settings().LoadFile(SavedFile()));
        ASSERT_EQ(answering.shown.size(), shownBefore + 1); // the skipped fields, no question
        const RecordedMessage& skipped = answering.shown.back();
        EXPECT_EQ(skipped.icon, QMessageBox::Information);
        EXPECT_NE(skipped.text.find("standard device"), std::string::npos);
        EXPECT_NE(skipped.text.find("RX Offset Register($13): Q DC Offset"), std::string::npos);
        // Shifting right by 6 leaves the gain step field, so reading 3 shows the value from the
        // file reached the device.
        EXPECT_EQ(Kit()->Device(1).Register(0x16) >> 6, 3);
        // The Plus page's own offset register kept its power-on centre.
        EXPECT_EQ(Kit()->Device(1).Register(0x17), 0x2020);
    });
}

// Each broken file must fail to load, show an error naming its path, leave the pages alone and
// touch the bus not at all.
TEST_F(SettingsFiles, DamagedTruncatedAndUnknownClockFilesChangeNothing) {
    settings::RegisterSettings saved = settings::PowerOnSettings(0);
    device::SetFieldValue(saved.page1, {0x16, 0}, 3);
    const std::string good = settings::SettingsToText(saved);
    std::string badClock = good;
    // The quoted 10MHz clock must be in the saved text. Otherwise find returns npos and replace
    // throws std::out_of_range.
    badClock.replace(badClock.find("\"10MHz\""), 7, "\"7MHz\"");
    // Three texts: the good one cut to two thirds of its length, one with "Reg 2" renamed to "Reg
    // 9", and one with the unknown clock.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"cut.lks.json", good.substr(0, good.size() * 2 / 3)},
        {"damaged.lks.json", std::string(good).replace(good.find("\"Reg 2\""), 7, "\"Reg 9\"")},
        {"clock.lks.json", badClock},
    };
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        const settings::RegisterSettings before = sheet.PageSettings();
        // The bus log's added count is taken before the loads, so any access a failed load makes
        // would show at the end.
        const std::uint64_t accesses = sheet.BusLog().Added();
        for (const auto& [name, text] : broken) {
            const QString path = FolderPath(QString::fromStdString(name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The size is passed explicitly, so the whole text is written as raw bytes.
            file.write(text.data(), static_cast<qint64>(text.size()));
            file.close();
            // The file name labels which of the three cases failed.
            EXPECT_FALSE(sheet.Settings().LoadFile(path)) << name;
            ASSERT_FALSE(answering.shown.empty());
            EXPECT_EQ(answering.shown.back().caption, "Error");
            EXPECT_NE(answering.shown.back().text.find(path.toStdString()), std::string::npos);
            ExpectSamePages(sheet.PageSettings(), before);
        }
        EXPECT_EQ(sheet.BusLog().Added(), accesses);
        // No failed load enters the recent list.
        EXPECT_TRUE(sheet.Settings().RecentFiles().isEmpty());
    });
}

TEST_F(SettingsFiles, CompareMarksAFieldChangedBehindThePagesBack) {
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ShortenBoardWaits(sheet);
        // The changed settings are put on the pages and then written, so pages and device agree
        // before the first Compare.
        sheet.TakePageSettings(Changed(sheet));
        sheet.WriteAll();
        const auto shown = sheet.ShownRegisterPages();
        // Compare is pressed on the second register page, yet its marks reach fields on the first
        // page as well.
        sheet.Tabs().setCurrentWidget(shown[1]);
        auto* compare = Child<QPushButton>(shown[1], "compareButton");
        compare->click();
        EXPECT_EQ(Child<QLabel>(shown[1], "compareResult")->text(),
                  QStringLiteral("The device holds the pages' settings"));

        // LNA Zo (bit 3 of $16) and the PLL's enable, changed as the Q-Wire page would.
        const std::uint16_t gain = Kit()->Device(1).Register(0x16);
        // Both registers are read so each write below flips exactly one bit and keeps the rest of
        // the low byte.
        const std::uint16_t pll = Kit()->Device(1).Register(0x22);
        // Writing through the board and not through a page leaves the pages holding the old value.
        // XOR with 0x08 flips bit 3, and the cast keeps the low byte.
        ASSERT_TRUE(sheet.Board().WriteRegister8(0x16, static_cast<std::uint8_t>(gain ^ 0x08), 1));
        // XOR with 0x80 flips bit 7 of $22, the PLL enable.
        ASSERT_TRUE(sheet.Board().WriteRegister8(0x22, static_cast<std::uint8_t>(pll ^ 0x80), 1));
        const settings::RegisterSettings pagesBefore = sheet.PageSettings();
        compare->click();
        // Two flipped bits give two differing fields, one in each register.
        EXPECT_EQ(Child<QLabel>(shown[1], "compareResult")->text(),
                  QStringLiteral("2 field(s) differ from the device"));
        // Marks are set per field: LNA Zo (field 2 of $16) is marked, while the gain step in the
        // same register and every field of the untouched $11 are not.
        EXPECT_TRUE(MarkedAsDifferent(
            Child<QWidget>(shown[0], FieldControlName(0x16, 2).toLatin1().constData())));
        EXPECT_FALSE(MarkedAsDifferent(
            Child<QWidget>(shown[0], FieldControlName(0x16, 0).toLatin1().constData())));
        EXPECT_FALSE(MarkedAsDifferent(
            Child<QWidget>(shown[0], FieldControlName(0x11, 0).toLatin1().constData())));
        EXPECT_TRUE(MarkedAsDifferent(Child<QWidget>(shown[1], "pllBox")));
        EXPECT_FALSE(MarkedAsDifferent(Child<QWidget>(shown[1], "chargePumpBox")));
        // Compare only looks: the pages keep what they hold.
        ExpectSamePages(sheet.PageSettings(), pagesBefore);

        // Writing the register again takes its mark away.
        Child<QPushButton>(shown[0], WriteButtonName(0x16).toLatin1().constData())->click();
        // The mark goes as soon as that register is written, with no second Compare.
        EXPECT_FALSE(MarkedAsDifferent(
            Child<QWidget>(shown[0], FieldControlName(0x16, 2).toLatin1().constData())));
    });
}

TEST_F(SettingsFiles, BusLogHoldsStartUpWriteAllAndScriptRunsInOrder) {
    // A one-line script followed by stop, written into the test folder.
    const QString script = WriteScript(QStringLiteral("one.pes"), "  write $42, *$14, 1\n  stop\n");
    const QString csv = FolderPath(QStringLiteral("bus.csv"));
    // With no direct action, all the work happens in scenario steps that run while the program is
    // running.
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        // The condition is always true, so this step runs first, before the script is started
        // below.
        scenario.When(
            "running", [] { return true; },
            [&] {
                // The start-up read the variant register of each header.
                const auto entries = sheet.BusLog().Entries();
                ASSERT_GE(entries.size(), 1u);
                EXPECT_EQ(entries.front().event, settings::BusEvent::Read);
                // The first logged access is the start-up read of the variant register.
                EXPECT_EQ(entries.front().address, 0xD2);
                // Clearing here means the log holds only Write All's entries when it is read next.
                sheet.BusLog().Clear();
                ShortenBoardWaits(sheet);
                sheet.WriteAll();
                // Only writes are compared, so any reads Write All logs do not affect the order
                // check.
                std::vector<std::pair<std::uint8_t, std::uint16_t>> logged;
                for (const settings::BusLogEntry& entry : sheet.BusLog().Entries()) {
                    if (entry.event == settings::BusEvent::Write) {
                        logged.emplace_back(entry.address, entry.value);
                    }
                }
                std::vector<std::pair<std::uint8_t, std::uint16_t>> expected;
                // The expected order comes from the same WriteAllSteps the Write All command uses,
                // taken from the pages as they are now.
                const auto steps = *settings::WriteAllSteps(sheet.PageSettings());
                for (const settings::WriteStep& step : steps) {
                    expected.emplace_back(step.write.address, step.write.value);
                }
                EXPECT_EQ(logged, expected);
                // Cleared again so only the script run is left in the log.
                sheet.BusLog().Clear();
            });
        const auto page = StartScript(sheet, scenario, script);
        scenario.When(
            "finished", [page] { return page->Finished(); },
            [&] {
                const auto entries = sheet.BusLog().Entries();
                // Only the script's start and end markers appear as entries. None of the script's
                // bus accesses are in the log.
                ASSERT_EQ(entries.size(), 2u);
                EXPECT_EQ(entries[0].event, settings::BusEvent::ScriptStart);
                EXPECT_EQ(entries[0].note, "one.pes");
                EXPECT_EQ(entries[1].event, settings::BusEvent::ScriptEnd);
                EXPECT_EQ(entries[1].note, "Script finished");

                QApplication::setActiveWindow(&sheet);
            // Ctrl+L opens the bus log dialog, which the sheet's Settings keeps a pointer to.
            QTest::keyClick(&sheet, Qt::Key_L, Qt::ControlModifier);
                CBusLogDialog* log = sheet.Settings().BusLogDialog();
                ASSERT_NE(log, nullptr);
                EXPECT_TRUE(log->isVisible());
                // Refresh is called before the model is read, so it holds both entries.
                log->Refresh();
                EXPECT_EQ(log->Model().rowCount(), 2);
                EXPECT_EQ(log->Model().Row(1).result, "Script finished");
                // The CSV path is queued before SaveCsv so its save dialog returns it.
                files.saveAnswers.push_back(csv);
                log->SaveCsv();
                log->close();
            });
    });
    // The CSV is checked after the program has ended, from the file on disk.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, leaving a header line and one
    // line per entry.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Time,Header,Access,Address,Name,Value,Result"));
    // After Access come four empty columns before Result: Address, Name and Value are empty and
    // Result holds the script name.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",Script start,,,,one.pes")));
}

} // namespace
} // namespace lk::test
