// The whole program started against the simulated kit: boot, board name, page set, clock,
// introduction, the press-reset prompt, and the failures that end the start-up.
#include "GuiTestSupport.h"
#include "gui/CBootProgressDialog.h"
#include "gui/CIntroDlg.h"
#include "gui/CKelPage01.h"
#include "gui/CLS3100App.h"
#include "gui/CLS3100Sheet.h"
#include "gui/COptions.h"
#include "gui/CPressReset.h"
#include "gui/CScript.h"
#include "gui/ProgramEnd.h"
#include "gui/RegisterPages.h"
#include "gui/SheetRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <dlfcn.h>
#include <set>

namespace lk::test {
namespace {

using Startup = ProgramTest;

// This title is expected whenever the kit string sets no name= and the simulated kit reports its
// own board name, SIMKIT.
const std::string kTitleWithSimName =
    "LS5520KT Evaluation Kit Software            LK3100 Name: SIMKIT";

// Loads the library only to learn whether it can be found, and closes it at once. After dlclose
// the pointer is only compared with null, never used.
bool VendorLibraryInstalled() {
    void* library = dlopen("libftd2xx.so", RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// Captions are kept in tab order, so comparing the vectors also checks the order of the pages.
std::vector<std::string> TabCaptions(QTabWidget& tabs) {
    std::vector<std::string> captions;
    for (int i = 0; i < tabs.count(); ++i) {
        captions.push_back(tabs.tabText(i).toStdString());
    }
    return captions;
}

// Header 2 is selected only when header 1 reports nothing. When both report, header 1 stays
// selected even if its own code is 0. So standard on header 1 with plus16 on header 2 gives
// variant 16 on header 1.
TEST_F(Startup, ReachesTheRunningStateWithThePagesOfTheFittedVariant) {
    const struct {
        const char* kit;
        std::uint8_t variant;
        std::uint8_t header; // the header the pages start on
    } cases[] = {
        {"header1=standard", 0, 1},
        {"header1=plus4", 4, 1},
        {"header1=plus16", 16, 1},
        {"header1=none,header2=plus4", 4, 2},
        {"header1=none,header2=plus16", 16, 2},
        {"header1=standard,header2=plus16", 16, 1},
        {"header1=plus4,header2=plus16", 4, 1},
        {"header1=none,header2=none", 0, 1},
    };
    // Each case runs a whole new program against a newly set kit, and SCOPED_TRACE tags every
    // failure with that case's kit string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kit);
        SetKit(c.kit);
        RunRunningProgram([&](CLS3100Sheet& sheet) {
            EXPECT_EQ(sheet.VariantCode(), c.variant);
            EXPECT_EQ(sheet.SelectedHeader(), c.header);
            EXPECT_TRUE(
                Child<QRadioButton>(&sheet, c.header == 2 ? "header2" : "header1")->isChecked());
            EXPECT_EQ(sheet.windowTitle().toStdString(), kTitleWithSimName);
            EXPECT_TRUE(sheet.isEnabled());
            QTabWidget& tabs = sheet.Tabs();
            EXPECT_EQ(TabCaptions(tabs), (std::vector<std::string>{"Q-Wire Control", "Reg 1",
                                                                   "Reg 2", "Script Handler"}));
            // Any non-zero variant, 4 or 16, gets the Plus register pages; only variant 0 gets the
            // plain ones.
            const bool plus = c.variant != 0;
            ASSERT_EQ(tabs.count(), 4);
            EXPECT_NE(qobject_cast<CKelPage01*>(tabs.widget(0)), nullptr);
            EXPECT_EQ(qobject_cast<CKelPage02Plus*>(tabs.widget(1)) != nullptr, plus);
            EXPECT_EQ(qobject_cast<CKelPage03Plus*>(tabs.widget(2)) != nullptr, plus);
            EXPECT_EQ(qobject_cast<CKelPage02*>(tabs.widget(1)) != nullptr, !plus);
            EXPECT_EQ(qobject_cast<CKelPage03*>(tabs.widget(2)) != nullptr, !plus);
            EXPECT_NE(qobject_cast<CScript*>(tabs.widget(3)), nullptr);
            // The pair Write All reaches is the pair shown.
            const auto shown = sheet.ShownRegisterPages();
            // These are pointer comparisons, so the pages Write All uses must be the very tab
            // widgets, not other instances of the same classes.
            EXPECT_EQ(static_cast<QWidget*>(shown[0]), tabs.widget(1));
            EXPECT_EQ(static_cast<QWidget*>(shown[1]), tabs.widget(2));
            // The board runs at 5 MHz, and the selector says so.
            EXPECT_EQ(Kit()->QWireClockValue(), 50);
            EXPECT_EQ(Child<QComboBox>(&sheet, "clockSelector")->currentText(), "5MHz");
            // The selector index matches the table: 50 is at index 5 of {1, 5, 10, 20, 40, 50,
            // 100}, the start-up clock entry.
            EXPECT_EQ(sheet.Options().selectorIndex, 5);
            // Once running, the default kit reports no card, has needed no reset prompt, and has
            // let its boot thread finish.
            EXPECT_EQ(sheet.CardPresent(), 0);
            EXPECT_EQ(sheet.PressResetPrompt(), nullptr);
            EXPECT_FALSE(sheet.BootThreadRunning());
        });
        // No message box may have appeared for any of the variants.
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// With an empty name the title loses its board-name part. The card flag is 1 only for card=yes.
TEST_F(Startup, BoardNameAndCardComeFromTheKit) {
    const struct {
        const char* kit;
        std::string title;
        int card;
    } cases[] = {
        {"name=ABC,card=yes", "LS5520KT Evaluation Kit Software            LK3100 Name: ABC", 1},
        {"name=,card=no", "LS5520KT Evaluation Kit Software", 0},
        {"ua=0,name=", "LS5520KT Evaluation Kit Software", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kit);
        SetKit(c.kit);
        RunRunningProgram([&](CLS3100Sheet& sheet) {
            EXPECT_EQ(sheet.windowTitle().toStdString(), c.title);
            EXPECT_EQ(sheet.CardPresent(), c.card);
        });
    }
}

// The download runs at the line's pace while the window keeps handling its events: the
// progress bar is seen moving, and it is gone once the firmware runs.
TEST_F(Startup, ProgressDialogMovesDuringTheDownload) {
    // The third argument 1 overwrites any pace left in the environment by an earlier test.
    setenv("LK3100_SIM", "pace=line", 1);
    std::set<int> positionsSeen;
    CBootProgressDialog* progress = nullptr;
    CLS3100Sheet sheet;
    Scenario scenario;
    scenario
        .When("the progress dialog shows",
              [&] {
                  // Only this step finds the dialog. The later steps dereference progress, so they
                  // rely on this step having passed first.
                  progress = FindTopLevel<CBootProgressDialog>();
                  return progress != nullptr && progress->isVisible();
              })
        .When("the download is over",
              [&] {
                  // This runs on every poll until the dialog hides, so each position reached
                  // during the download is recorded.
                  positionsSeen.insert(progress->Position());
                  return !progress->isVisible();
              })
        .When(
            "the program is running", [&] { return sheet.Running(); },
            [&] { Child<QPushButton>(&sheet, "closeButton")->click(); });
    RunProgram(sheet, scenario);
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    EXPECT_EQ(progress->windowTitle(), "LK3100 initialization...");
    EXPECT_EQ(progress->Position(), 100);
    // A value strictly between 0 and 100 shows the bar was repainted during the download rather
    // than jumping from 0 to 100.
    EXPECT_TRUE(std::any_of(positionsSeen.begin(), positionsSeen.end(),
                            [](int position) { return position > 0 && position < 100; }))
        << "positions seen: " << positionsSeen.size();
}

TEST_F(Startup, TheApplicationRunsTheSheetUntilClose) {
    // What main runs; Close ends it with exit code 0.
    Scenario scenario;
    scenario.When(
        "the sheet is running",
        [] {
            // Run shows the sheet as the active modal widget, so the condition finds it there
            // rather than through a local object.
            auto* sheet = qobject_cast<CLS3100Sheet*>(QApplication::activeModalWidget());
            return sheet != nullptr && sheet->Running();
        },
        [] { Child<QPushButton>(QApplication::activeModalWidget(), "closeButton")->click(); });
    scenario.Start();
    // Starts at -1 so that a Run that never returned cannot pass as exit code 0.
    int code = -1;
    // Run is started from inside the event loop that exec starts below. The scenario, started
    // first, can then poll while Run blocks until Close, and exit(0) then ends the outer loop.
    QTimer::singleShot(0, [&] {
        code = CLS3100App().Run();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ProgramEndRequested());
}

TEST_F(Startup, IntroductionShowsUntilItsBoxIsTicked) {
    // Each call builds a new sheet, so every run reads the flag the previous one stored. Unticked,
    // the flag goes to 0 and the introduction shows again; ticked, it becomes 1; the third run
    // then shows none.
    SetIntroductionFlag(-1);
    const auto runAnsweringIntroduction = [&](bool tick) {
        int introductions = 0;
        CLS3100Sheet sheet;
        Scenario scenario;
        scenario
            .When(
                "the introduction or the running state shows",
                [&] { return ModalDialog<CIntroDlg>() != nullptr || sheet.Running(); },
                [&] {
                    if (auto* intro = ModalDialog<CIntroDlg>()) {
                        ++introductions;
                        EXPECT_EQ(intro->windowTitle(), "LS3100 Message");
                        if (tick) {
                            Child<QCheckBox>(intro, "doNotShowAgain")->click();
                        }
                        Child<QPushButton>(intro, "okButton")->click();
                    }
                })
            .When(
                "the program is running", [&] { return sheet.Running(); },
                [&] { Child<QPushButton>(&sheet, "closeButton")->click(); });
        RunProgram(sheet, scenario);
        EXPECT_TRUE(scenario.Finished()) << scenario.Failure();
        return introductions;
    };
    EXPECT_EQ(runAnsweringIntroduction(false), 1);
    EXPECT_EQ(IntroductionFlag(), 0);
    EXPECT_EQ(runAnsweringIntroduction(true), 1);
    EXPECT_EQ(IntroductionFlag(), 1);
    EXPECT_EQ(runAnsweringIntroduction(false), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Startup, UnreadableIntroductionFlagIsReportedAndStartupGoesOn) {
    // Stores a non-numeric value at the key of the introduction flag. The single error box,
    // together with a program that still runs, shows that start-up goes on past the failed read.
    QSettings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"))
        .setValue(QStringLiteral("IntroDialog/Value"), QStringLiteral("not a number"));
    RunRunningProgram([](CLS3100Sheet&) {});
    EXPECT_EQ(boxes.shown,
              std::vector<RecordedMessage>{ErrorMessage("Error - Cannot read registry entry")});
}

TEST_F(Startup, PressResetPromptWaitsForTheBoardsResetButton) {
    // With this kit the prompt is still kept by the sheet once it runs, but it is hidden, and the
    // title is set as on a normal start.
    SetKit("boot=reset-after-800");
    bool promptSeen = false;
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ASSERT_NE(sheet.PressResetPrompt(), nullptr);
        promptSeen = true;
        EXPECT_FALSE(sheet.PressResetPrompt()->isVisible());
        EXPECT_EQ(sheet.windowTitle().toStdString(), kTitleWithSimName);
    });
    EXPECT_TRUE(promptSeen);
}

TEST_F(Startup, AbortOnThePromptEndsTheProgram) {
    SetKit("boot=reset");
    CLS3100Sheet sheet;
    Scenario scenario;
    scenario.When(
        "the prompt shows",
        [&] {
            // Checks for null first, because the prompt does not exist until the boot asks for it.
            return sheet.PressResetPrompt() != nullptr && sheet.PressResetPrompt()->isVisible();
        },
        [&] {
            CPressReset* prompt = sheet.PressResetPrompt();
            EXPECT_EQ(prompt->windowTitle(), "Hardware Reset");
            // The sheet is disabled while the prompt waits. Abort then ends the program with no
            // message box, and the sheet never reaches the running state.
            EXPECT_FALSE(sheet.isEnabled());
            Child<QPushButton>(prompt, "abortButton")->click();
        });
    RunProgram(sheet, scenario);
    EXPECT_TRUE(scenario.Finished()) << scenario.PendingStep();
    EXPECT_TRUE(ProgramEndRequested());
    EXPECT_FALSE(sheet.Running());
    EXPECT_TRUE(boxes.shown.empty());
    // Destroying the sheet stops the probing thread.
}

TEST_F(Startup, EscapeDoesNotDismissThePrompt) {
    // The prompt is built on its own, without a sheet, to check only how it handles keys.
    CPressReset prompt;
    prompt.show();
    QTest::keyClick(&prompt, Qt::Key_Escape);
    EXPECT_TRUE(prompt.isVisible());
}

// Start-ups that cannot get through end the program with their exact messages.
TEST_F(Startup, FailuresEndTheProgramWithTheirMessages) {
    // ownControls tells whether start-up got far enough to build the sheet's close button; it is
    // also whether a download progress dialog remains visible. cause is looked for as a substring
    // of the last details text.
    const struct {
        const char* name;
        const char* driver;
        const char* firmware; // null: the simulated kit's image
        std::vector<RecordedMessage> messages;
        bool ownControls;
        const char* cause; // in the last message's details
    } cases[] = {
        {"unknown driver",
         "nonexistent",
         nullptr,
         {ErrorMessage(kOpenConnectionError)},
         false,
         "LK3100_DRIVER=nonexistent is not a driver: use d2xx, libftdi or sim"},
        {"vendor library missing",
         "d2xx",
         nullptr,
         {ErrorMessage(kOpenConnectionError)},
         false,
         "driver d2xx: libftd2xx.so"},
        {"firmware file missing",
         "sim",
         "/nonexistent/LF310026.bin",
         {ErrorMessage("Unable to load the firmware..."), ErrorMessage(kOpenConnectionError)},
         true,
         "firmware file LF310026.bin not found; tried /nonexistent/LF310026.bin, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.driver) == "d2xx" && VendorLibraryInstalled()) {
            continue; // a machine with the vendor library would open a real board
        }
        // The recorders carry over between cases, so they are emptied so that each case sees only
        // its own boxes.
        boxes.shown.clear();
        boxes.details.clear();
        setenv("LK3100_DRIVER", c.driver, 1);
        // A null firmware entry falls back to the simulated kit's image file.
        setenv("LK3100_FIRMWARE", c.firmware != nullptr ? c.firmware : LK_SIM_FIRMWARE_FILE, 1);
        CLS3100Sheet sheet;
        Scenario scenario;
        // The scenario has no steps: each failing start is expected to end the program by itself.
        RunProgram(sheet, scenario);
        EXPECT_EQ(boxes.shown, c.messages);
        // The message keeps its text; its details say why.
        ASSERT_FALSE(boxes.details.empty());
        EXPECT_NE(boxes.details.back().find(c.cause), std::string::npos) << boxes.details.back();
        EXPECT_TRUE(ProgramEndRequested());
        EXPECT_FALSE(sheet.Running());
        EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("closeButton")) != nullptr,
                  c.ownControls);
        // After a failed download its progress dialog stays until the program ends.
        auto* progress = FindTopLevel<CBootProgressDialog>();
        EXPECT_EQ(progress != nullptr && progress->isVisible(), c.ownControls);
    }
}

TEST_F(Startup, FailedVariantReadEndsTheProgramAfterAddingThePages) {
    // The link is made to fail from the frame with these bytes, which include kVariantRegister.
    // The four tabs already exist when it fails, VariantCode stays at 0, and nothing more is
    // written after the failure.
    FaultyLink::FailFrom({0x7E, 0x04, kVariantRegister, 0x01});
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    RunProgram(sheet, scenario);
    EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{ErrorMessage(kCommunicationError)});
    EXPECT_TRUE(FaultyLink::Failed());
    EXPECT_EQ(FaultyLink::WritesAfterFailure(), 0);
    EXPECT_EQ(sheet.Tabs().count(), 4);
    EXPECT_EQ(sheet.VariantCode(), 0);
    EXPECT_FALSE(sheet.Running());
}

TEST_F(Startup, FailedClockSettingEndsTheProgram) {
    // Here the failing frame carries 50, the start-up clock value, so setting the clock is what
    // fails and ends the start.
    FaultyLink::FailFrom({0x7E, 24, 50});
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    RunProgram(sheet, scenario);
    EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>{ErrorMessage(kCommunicationError)});
    EXPECT_EQ(FaultyLink::WritesAfterFailure(), 0);
    EXPECT_FALSE(sheet.Running());
}

} // namespace
} // namespace lk::test
