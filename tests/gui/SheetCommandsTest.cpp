// The sheet's own row: clock selector, Options, About, Write All and Auto Write.
#include "GuiTestSupport.h"
#include "gui/CAboutBox.h"
#include "gui/CLS3100Sheet.h"
#include "gui/COptions.h"
#include "gui/ProgramEnd.h"
#include "gui/RegisterPage.h"
#include "gui/SheetRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace lk::test {
namespace {

using SheetCommands = ProgramTest;

// Types each character as its own key press, letters beyond ASCII included.
void TypeText(QWidget* widget, const QString& text) {
    // Each character goes as its own key event carrying only text, so the line edit checks it as
    // typed keys and not as a pasted string.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types the name into the Options dialog, presses Set Name and returns what the field showed.
QString SetName(COptions& options, const QString& typed) {
    // The field is cleared first so the typed text replaces the current name.
    auto* name = Child<QLineEdit>(&options, "nameEdit");
    name->clear();
    TypeText(name, typed);
    // The text is taken before Set Name is pressed, so it shows what the field accepted from the
    // typing.
    QString shown = name->text();
    Child<QPushButton>(&options, "setNameButton")->click();
    return shown;
}

// Reads up to count bytes of the user area. The buffer starts as 0xFF and is cut to the bytes
// actually read, so a short read gives a shorter string that fails any comparison.
std::string UserArea(sim::Kit& kit, std::uint32_t count) {
    std::string bytes(count, '\xFF');
    std::uint32_t read = 0;
    // EXPECT and not ASSERT, so a failed read is reported and whatever was read is still returned.
    EXPECT_TRUE(kit.ReadUserArea(reinterpret_cast<std::uint8_t*>(bytes.data()), count, read));
    bytes.resize(read);
    return bytes;
}

TEST_F(SheetCommands, ClockSelectorSetsTheBoardAndTheOptionsDialogFollows) {
    RunRunningProgram(
        [&](CLS3100Sheet& sheet) {
            auto* selector = Child<QComboBox>(&sheet, "clockSelector");
            // Each entry of the clock table is chosen in turn. The kit's clock value, the selector
            // and the stored Options index must all follow it.
            for (std::size_t i = 0; i < kQWireClocks.size(); ++i) {
                ChooseFromList(selector, static_cast<int>(i));
                EXPECT_EQ(Kit()->QWireClockValue(), kQWireClocks[i].value) << "entry " << i;
                EXPECT_EQ(selector->currentIndex(), static_cast<int>(i));
                EXPECT_EQ(sheet.Options().selectorIndex, static_cast<int>(i));
            }
            // Back to entry 0, whose value on the kit is 1 and which the Options dialog then shows
            // as "100KHz".
            ChooseFromList(selector, 0);
            // Nothing can be typed: only the list chooses.
            EXPECT_FALSE(selector->isEditable());
            EXPECT_EQ(Kit()->QWireClockValue(), 1);
            EXPECT_EQ(sheet.Options().selectorIndex, 0);
            // The click opens the modal Options dialog, and the scenario lambda below handles it.
            Child<QPushButton>(&sheet, "optionsButton")->click();
        },
        [&](CLS3100Sheet&, Scenario& scenario) {
            InOptions(scenario, [&](COptions& options) {
                EXPECT_EQ(Child<QComboBox>(&options, "clockSelector")->currentText(), "100KHz");
                Child<QPushButton>(&options, "cancelButton")->click();
            });
        });
    // Nothing in the test raised a message box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SheetCommands, OptionsOkSendsTheClockAndTheSheetShowsIt) {
    RunRunningProgram(
        [&](CLS3100Sheet& sheet) { Child<QPushButton>(&sheet, "optionsButton")->click(); },
        [&](CLS3100Sheet& sheet, Scenario& scenario) {
            InOptions(scenario, [&](COptions& options) {
                // After start-up the dialog shows the clock the board runs at.
                EXPECT_EQ(Child<QComboBox>(&options, "clockSelector")->currentText(), "5 MHz");
                EXPECT_EQ(Child<QLineEdit>(&options, "nameEdit")->text(), "SIMKIT");
                ChooseFromList(Child<QComboBox>(&options, "clockSelector"), 1);
                // Choosing in the dialog sends nothing; the kit still holds the start-up value.
                EXPECT_EQ(Kit()->QWireClockValue(), 50); // nothing sent before OK
                Child<QPushButton>(&options, "okButton")->click();
            });
            scenario.When(
                "Options has closed", [] { return ModalDialog<COptions>() == nullptr; },
                [&] {
                    // After OK, entry 1 gives kit value 5, and the sheet's own selector shows it
                    // as "500KHz".
                    EXPECT_EQ(Kit()->QWireClockValue(), 5);
                    EXPECT_EQ(Child<QComboBox>(&sheet, "clockSelector")->currentText(), "500KHz");
                    EXPECT_EQ(sheet.Options().selectorIndex, 1);
                });
        });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SheetCommands, SetNameWritesTheEepromAndTheTitle) {
    // Each case gives the text typed, what the name field ends up showing, and the 8 bytes the
    // user area must then hold.
    const struct {
        const char* typed;
        const char* shown;
        std::string userArea;
    } cases[] = {
        {"ab12", "AB12", std::string("AB12\0\0\0\0", 8)},
        {"abcdefghi", "ABCDEFGH", "ABCDEFGH"},                  // a ninth character cannot be typed
        {"a\xC3\xA9z", "AZ", std::string("AZ\0\0\0\0\0\0", 8)}, // only plain ASCII fits the EEPROM
    };
    // Every case starts a fresh program on a fresh kit, so one case's name does not carry into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RunRunningProgram(
            [&](CLS3100Sheet& sheet) { Child<QPushButton>(&sheet, "optionsButton")->click(); },
            [&](CLS3100Sheet& sheet, Scenario& scenario) {
                InOptions(scenario, [&](COptions& options) {
                    // Entry 0 is chosen before Set Name, so the checks after Cancel show the
                    // choice is stored but not sent.
                    ChooseFromList(Child<QComboBox>(&options, "clockSelector"), 0);
                    EXPECT_EQ(SetName(options, QString::fromUtf8(c.typed)), c.shown);
                    // Set Name writes the user area at once, before the dialog is closed.
                    EXPECT_EQ(UserArea(*Kit(), 8), c.userArea);
                    // The window title takes the new name as soon as Set Name is pressed.
                    EXPECT_EQ(sheet.windowTitle().toStdString(), SheetTitle(c.shown));
                    Child<QPushButton>(&options, "cancelButton")->click();
                });
                scenario.When(
                    "Options has closed", [] { return ModalDialog<COptions>() == nullptr; },
                    [&] {
                        // Cancel keeps the name; the clock choice is stored, not sent.
                        EXPECT_EQ(sheet.Board().BoardName(), c.shown);
                        EXPECT_EQ(sheet.Options().selectorIndex, 0);
                        // Cancel sent no clock, so the kit keeps its start-up value of 50.
                        EXPECT_EQ(Kit()->QWireClockValue(), 50);
                    });
            });
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SheetCommands, SetNameOnASmallUserAreaWritesNothing) {
    // A kit with a 4-byte user area already holding "AB".
    SetKit("ua=4,name=AB");
    RunRunningProgram(
        [&](CLS3100Sheet& sheet) { Child<QPushButton>(&sheet, "optionsButton")->click(); },
        [&](CLS3100Sheet& sheet, Scenario& scenario) {
            InOptions(scenario, [&](COptions& options) {
                SetName(options, QStringLiteral("XY"));
                // The user area and the board name stay as they were, and no message box is shown
                // either.
                EXPECT_EQ(UserArea(*Kit(), 4), std::string("AB\0\0", 4));
                EXPECT_EQ(sheet.Board().BoardName(), "AB");
                Child<QPushButton>(&options, "okButton")->click();
            });
        });
    EXPECT_TRUE(boxes.shown.empty());
}

// A user area whose place cannot be told for sure is left alone, and the user is told why; the
// program goes on.
TEST_F(SheetCommands, SetNameOnAnUnlocatableUserAreaSaysWhyAndWritesNothing) {
    // Built directly on the faulty link so the test drives its own scenario and ends the program
    // itself.
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    scenario.When(
        "the program is running", [&] { return sheet.Running(); },
        [&] {
            // The user area is lost before Options opens, so Set Name in the dialog meets it.
            FaultyLink::LoseUserArea();
            Child<QPushButton>(&sheet, "optionsButton")->click();
        });
    InOptions(scenario, [&](COptions& options) {
        SetName(options, QStringLiteral("NEW"));
        EXPECT_EQ(sheet.Board().BoardName(), "SIMKIT");
        Child<QPushButton>(&options, "okButton")->click();
    });
    scenario.When(
        "the options are closed", [] { return ModalDialog<COptions>() == nullptr; },
        [&] {
            // The program goes on; only Close ends it.
            EXPECT_FALSE(ProgramEndRequested());
            // Close ends the program, which lets RunProgram below return.
            Child<QPushButton>(&sheet, "closeButton")->click();
        });
    RunProgram(sheet, scenario);
    // An empty failure and a finished scenario mean every step ran in order.
    EXPECT_EQ(scenario.Failure(), "");
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    // Exactly one error box, and its details say why the name was not written.
    EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{
                               ErrorMessage("Error - Cannot find the board name in FTDIs EEPROM")});
    ASSERT_EQ(boxes.details.size(), 1U);
    EXPECT_NE(boxes.details[0].find("cannot be found safely"), std::string::npos)
        << boxes.details[0];
    // The EEPROM still holds the kit's original name padded to 8 bytes.
    EXPECT_EQ(UserArea(*Kit(), 8), std::string("SIMKIT\0\0", 8));
}

TEST_F(SheetCommands, AboutShowsTheBoardsVersionAndBuffers) {
    RunRunningProgram(
        [&](CLS3100Sheet& sheet) {
            // Shortcuts reach the active window only.
            QApplication::setActiveWindow(&sheet);
            // F1 opens About. The later step opens it a second time by its button.
            QTest::keyClick(&sheet, Qt::Key_F1);
        },
        [&](CLS3100Sheet& sheet, Scenario& scenario) {
            scenario.When(
                "About opens", [] { return ModalDialog<CAboutBox>() != nullptr; },
                [&] {
                    auto* about = ModalDialog<CAboutBox>();
                    EXPECT_EQ(about->windowTitle(), "About LS5520KT");
                    const std::pair<const char*, const char*> texts[] = {
                        {"programVersion", "LS5520KT Version 4.1"},
                        {"firmwareVersion", "LF3100 Version 2.6"},
                        {"commandBufferSize", "Command Buffer Size: 4096 commands"},
                        {"dataBufferSize", "Data Buffer Size: 4096 words"},
                        {"fileBufferSize", "File Buffer Size: 65536 words"},
                    };
                    // Each label is found by object name and must show exactly its text.
                    for (const auto& [name, text] : texts) {
                        EXPECT_EQ(Child<QLabel>(about, name)->text(), text);
                    }
                    Child<QPushButton>(about, "okButton")->click();
                });
            // The button is pressed only once the first About has closed, so the two openings do
            // not overlap.
            scenario.When(
                "About has closed", [] { return ModalDialog<CAboutBox>() == nullptr; },
                [&] { Child<QPushButton>(&sheet, "aboutButton")->click(); });
            scenario.When(
                "About opens by its button", [] { return ModalDialog<CAboutBox>() != nullptr; },
                [] { ModalDialog<CAboutBox>()->accept(); });
        });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SheetCommands, RegisterPagesShowWriteAllAndAutoWriteWhileActive) {
    // Both header types must show the same tab behaviour.
    for (const char* kit : {"header1=standard", "header1=plus16"}) {
        SCOPED_TRACE(kit);
        SetKit(kit);
        RunRunningProgram([&](CLS3100Sheet& sheet) {
            auto* writeAll = Child<QPushButton>(&sheet, "writeAllButton");
            auto* autoWrite = Child<QCheckBox>(&sheet, "autoWriteBox");
            QTabWidget& tabs = sheet.Tabs();
            const auto expectShown = [&](bool shown) {
                EXPECT_EQ(writeAll->isVisible(), shown) << "tab " << tabs.currentIndex();
                EXPECT_EQ(autoWrite->isVisible(), shown) << "tab " << tabs.currentIndex();
            };
            expectShown(false);
            // Tabs 1 and 2 are register pages and show both controls; tabs 0 and 3 hide them.
            tabs.setCurrentIndex(1);
            expectShown(true);
            autoWrite->click();
            // Every register page takes the flag, shown or not.
            for (CRegisterPage* page : sheet.RegisterPages()) {
                EXPECT_EQ(page->autoWrite, 1);
            }
            tabs.setCurrentIndex(2);
            expectShown(true);
            tabs.setCurrentIndex(3);
            expectShown(false);
            tabs.setCurrentIndex(0);
            expectShown(false);
            tabs.setCurrentIndex(1);
            EXPECT_TRUE(autoWrite->isChecked());
            autoWrite->click();
            for (CRegisterPage* page : sheet.RegisterPages()) {
                EXPECT_EQ(page->autoWrite, 0);
            }
            writeAll->click();
            // After Write All no override cursor is left set.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        });
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SheetCommands, FailedClockCommandShowsTheErrorOnceAndEndsTheProgram) {
    // Choosing entry 2 sends the clock command that the faulty link fails. The helper checks that
    // one error is shown and the program ends.
    ExpectCommunicationFailureEndsProgram({0x7E, 24}, [&](CLS3100Sheet& sheet) {
        ChooseFromList(Child<QComboBox>(&sheet, "clockSelector"), 2);
        // The choice is stored all the same.
        EXPECT_EQ(sheet.Options().selectorIndex, 2);
    });
}

TEST_F(SheetCommands, FailedEepromWriteEndsTheProgramWithTheNewNameShown) {
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    scenario.When(
        "the program is running", [&] { return sheet.Running(); },
        [&] {
            // The user area write is made to fail before Options opens.
            FaultyLink::FailUserAreaWrite();
            Child<QPushButton>(&sheet, "optionsButton")->click();
        });
    InOptions(scenario, [&](COptions& options) {
        SetName(options, QStringLiteral("NEW"));
        // The title shows the new name even though the EEPROM write fails.
        EXPECT_EQ(sheet.windowTitle().toStdString(), SheetTitle("NEW"));
    });
    // No Close is pressed: the failed write ends the program, and RunProgram returns.
    RunProgram(sheet, scenario);
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    EXPECT_EQ(boxes.shown,
              std::vector<RecordedMessage>{ErrorMessage("Error - Writting FTDIs EEPROM")});
    // The failed write left the stored name unchanged.
    EXPECT_EQ(UserArea(*Kit(), 8), std::string("SIMKIT\0\0", 8));
    EXPECT_TRUE(ProgramEndRequested());
}

} // namespace
} // namespace lk::test
