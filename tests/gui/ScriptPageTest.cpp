// The script page through its controls, before and between runs: choosing scripts, the recent
// list and its persistence, compile errors, "Error Script too large", Clear and Save Results
// and the multiplex check box, on the simulated kit.
#include "ScriptPageSupport.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CScript.h"
#include "gui/ProgramEnd.h"
#include "script/ScriptCompilerApi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

namespace lk::test {
namespace {

// A snapshot of the Run button's text and of whether seven page controls are enabled. The
// defaulted == compares all eight members, so one EXPECT_EQ checks the whole page.
struct ControlStates {
    QString runText;
    bool run, select, recent, multiplex, clear, save, trace;
    bool operator==(const ControlStates&) const = default;
};

// Found by gtest through argument-dependent lookup, so a mismatch prints each field by name.
void PrintTo(const ControlStates& s, std::ostream* out) {
    *out << "{\"" << s.runText.toStdString() << "\" run " << s.run << " select " << s.select
         << " recent " << s.recent << " multiplex " << s.multiplex << " clear " << s.clear
         << " save " << s.save << " trace " << s.trace << "}";
}

// The brace order must match the member order of ControlStates: the text, then run, select,
// recent, multiplex, clear, save and trace.
ControlStates States(const ScriptPageDriver& page) {
    return {page.Text("runButton"),
            page.Enabled("runButton"),
            page.Enabled("selectScriptButton"),
            page.Enabled("recentButton"),
            page.Enabled("multiplexBox"),
            page.Enabled("clearResultsButton"),
            page.Enabled("saveResultsButton"),
            page.Enabled("seeTraceButton")};
}

// No script chosen: Run reads "Run Script" and is disabled, and nothing can be cleared, saved or
// traced.
const ControlStates kNoScript{
    QStringLiteral("Run Script"), false, true, true, true, false, false, false};
// After a choice, Run reads "Run" and is enabled. Clear and Save stay off while the list is empty.
const ControlStates kChosen{QStringLiteral("Run"), true, true, true, true, false, false, false};
// The same as kChosen, but with Clear and Save enabled because the list holds lines. Trace stays
// disabled.
const ControlStates kErrorListed{QStringLiteral("Run"), true, true, true, true, true, true, false};

// The close button is left out because it stays enabled even while a script runs.
bool SheetControlsEnabled(CLS3100Sheet& sheet) {
    return sheet.Tabs().tabBar()->isEnabled() &&
           Child<QPushButton>(&sheet, "optionsButton")->isEnabled() &&
           Child<QComboBox>(&sheet, "clockSelector")->isEnabled() &&
           Child<QPushButton>(&sheet, "aboutButton")->isEnabled();
}

// What the compiler itself reports for a script, to compare the page's list with.
QStringList CompileErrorsOf(const QString& path) {
    QStringList errors;
    // Called before the test's program starts: the script is opened, compiled, its errors read,
    // and then released.
    EXPECT_TRUE(script::OpenScript(path.toStdString()));
    script::CompileScript();
    // The call with true is made first and its result is dropped. Each later call with false
    // yields one more error text, until a call returns an empty value.
    script::NextCompileError(true);
    while (const auto error = script::NextCompileError(false)) {
        errors.push_back(QString::fromStdString(*error));
    }
    script::ReleaseScript();
    return errors;
}

using ScriptPage = ScriptPageTest;

TEST_F(ScriptPage, ChoosingAScriptMakesItReadyToRun) {
    // A one-line script is enough here, since this test only chooses it and never runs it.
    const QString first = WriteScript(QStringLiteral("first.pes"), "  stop\n");
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        scenario.When(
            "checked", [] { return true; },
            [&] {
                ScriptPageDriver page(sheet);
                page.ShowPage();
                EXPECT_EQ(States(page), kNoScript);
                EXPECT_TRUE(SheetControlsEnabled(sheet));

                // No answer is queued, so the dialog returns an empty path and the states stay as
                // they were.
                page.Click("selectScriptButton"); // cancelled
                EXPECT_EQ(States(page), kNoScript);
                ASSERT_EQ(files.openRequests.size(), 1u);
                const FileDialogRequest& request = files.openRequests[0];
                EXPECT_EQ(request.caption, QStringLiteral("Select Script"));
                EXPECT_EQ(request.filter, QStringLiteral("Script Files (*.pes);;Script Files "
                                                         "(*.cbs);;All files (*)"));
                EXPECT_EQ(request.folder, QString()); // nothing chosen yet: current folder

                files.openAnswers.push_back(first);
                page.Click("selectScriptButton");
                EXPECT_EQ(States(page), kChosen);
                EXPECT_EQ(Child<QLineEdit>(&page.Page(), "scriptName")->text(),
                          QStringLiteral("first.pes"));
                // Again no answer is queued, so this request is cancelled and serves only to show
                // the folder it was opened in.
                page.Click("selectScriptButton"); // starts where the last script was
                EXPECT_EQ(files.openRequests.back().folder, scripts.path() + "/");
            });
    });
    // The settings are read after the program has ended, when the page has written them.
    QSettings settings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
    settings.beginGroup(QStringLiteral("ScriptTab"));
    EXPECT_EQ(settings.value(QStringLiteral("FileCount")).toUInt(), 1u);
    EXPECT_EQ(settings.value(QStringLiteral("RecentFileName0")).toString(),
              QStringLiteral("first.pes"));
    EXPECT_EQ(settings.value(QStringLiteral("RecentFileDirectory0")).toString(),
              scripts.path() + "/");
    EXPECT_EQ(settings.value(QStringLiteral("WorkingDirectoryScripts")).toString(),
              scripts.path() + "/");
    for (int n = 1; n < 6; ++n) { // written empty on the first start
        EXPECT_EQ(settings.value(QStringLiteral("RecentFileName%1").arg(n)), QString());
    }
}

TEST_F(ScriptPage, CompileErrorsAndOversizedScriptsAreListedAndNeverStarted) {
    // The script holds several faults, so the compiler reports at least the three errors that the
    // assertion below requires.
    const QString broken = WriteScript(QStringLiteral("broken.pes"),
                                       "x word 0\n  jmp nowhere\n  frobnicate 1\n  copy 1\n");
    std::string huge;
    // 4100 lines of cls make a script that the page refuses with "Error Script too large".
    for (int i = 0; i < 4100; ++i) {
        huge += "  cls\n";
    }
    const QString tooLarge = WriteScript(QStringLiteral("huge.pes"), huge);
    // The expected rows come from the compiler itself, so the test checks that the page lists them
    // unchanged and in order.
    const QStringList expectedErrors = CompileErrorsOf(broken);
    ASSERT_GE(expectedErrors.size(), 3);
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        scenario.When(
            "checked", [] { return true; },
            [&] {
                ScriptPageDriver page(sheet);
                ChooseAndRun(page, broken);
                EXPECT_EQ(page.Rows(), expectedErrors);
                // The errors leave Run enabled and Clear and Save available. No run is started.
                EXPECT_EQ(States(page), kErrorListed);
                EXPECT_TRUE(SheetControlsEnabled(sheet));

                // A second choice and run replaces the earlier error lines with the single
                // too-large line.
                ChooseAndRun(page, tooLarge);
                EXPECT_EQ(page.Rows(), QStringList{QStringLiteral("Error Script too large")});
                EXPECT_EQ(States(page), kErrorListed);

                files.openAnswers.push_back(broken); // a new choice empties the list
                page.Click("selectScriptButton");
                EXPECT_EQ(page.Rows(), QStringList());
                EXPECT_EQ(States(page), kChosen);
            });
    });
    // Neither recorder got a box: compile errors go only to the list.
    EXPECT_EQ(boxes.shown, std::vector<RecordedMessage>());
    EXPECT_EQ(answering.shown, std::vector<RecordedMessage>());
}

TEST_F(ScriptPage, MissingScriptFileIsReported) {
    const QString path = WriteScript(QStringLiteral("gone.pes"), "  stop\n");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ScriptPageDriver page(sheet);
        Choose(page, path);
        // The file is deleted between choosing and running, so only the Run click meets the
        // missing file.
        QFile::remove(path);
        page.Click("runButton");
        // After the failed open, the page looks as it does after a choice, with Run available
        // again.
        EXPECT_EQ(States(page), kChosen);
    });
    EXPECT_EQ(answering.shown,
              std::vector<RecordedMessage>{ErrorMessage("Error - Unable to open file")});
}

TEST_F(ScriptPage, ClearAndSaveResults) {
    const QString broken = WriteScript(QStringLiteral("broken.pes"), "  jmp a\n  jmp b\n");
    // Only a path is made here. The file itself is written by the page when Save is clicked.
    const QString saved = FolderPath(QStringLiteral("results.txt"));
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        scenario.When(
            "checked", [] { return true; },
            [&] {
                ScriptPageDriver page(sheet);
                ChooseAndRun(page, broken);
                const QStringList rows = page.Rows();
                ASSERT_FALSE(rows.isEmpty());

                files.saveAnswers.push_back(saved);
                page.Click("saveResultsButton");
                ASSERT_EQ(files.saveRequests.size(), 1u);
                EXPECT_EQ(files.saveRequests[0].caption, QStringLiteral("Save Script Results"));
                EXPECT_EQ(files.saveRequests[0].filter,
                          QStringLiteral("Text Files (*.txt);;All files (*)"));
                // The saved file holds each row followed by a newline, the last row included: rows
                // a and b give "a\nb\n".
                EXPECT_EQ(FileBytes(QStringLiteral("results.txt")),
                          (rows.join('\n') + '\n').toStdString());

                // A file that cannot be created: a message, and the list stays.
                files.saveAnswers.push_back(FolderPath(QStringLiteral("no/such/folder/r.txt")));
                page.Click("saveResultsButton");
                EXPECT_EQ(answering.shown, std::vector<RecordedMessage>{
                                               ErrorMessage("Error - Unable to save results")});
                EXPECT_EQ(page.Rows(), rows);

                page.Click("saveResultsButton"); // cancelled: nothing written
                EXPECT_EQ(answering.shown.size(), 1u);

                // Clearing turns Clear and Save off again, while Run stays usable for the chosen
                // script.
                page.Click("clearResultsButton");
                EXPECT_EQ(page.Rows(), QStringList());
                EXPECT_FALSE(page.Enabled("clearResultsButton"));
                EXPECT_FALSE(page.Enabled("saveResultsButton"));
                EXPECT_TRUE(page.Enabled("runButton"));
            });
    });
}

TEST_F(ScriptPage, RecentScriptsKeepTheSixNewestAcrossProgramStarts) {
    std::vector<QString> paths;
    // Seven working scripts, one more than the menu keeps. s8 fails to compile, so running it
    // lists errors.
    for (int n = 1; n <= 7; ++n) {
        paths.push_back(WriteScript(QStringLiteral("s%1.pes").arg(n), "  stop\n"));
    }
    const QString broken = WriteScript(QStringLiteral("s8.pes"), "  jmp nowhere\n");
    QStringList menu;
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        // The driver is copied into each step as a shared pointer, because the steps run after
        // this builder returns. paths, files and menu are test locals that outlive the run.
        auto page = std::make_shared<ScriptPageDriver>(sheet);
        scenario.When(
            "an empty menu is open", [] { return true; },
            [page] {
                page->ShowPage();
                page->Click("recentButton");
            });
        scenario.When(
            "the empty menu shows", [] { return OpenMenu() != nullptr; },
            [&] {
                EXPECT_EQ(MenuTexts(OpenMenu()), QStringList{"Clear Recent Files List"});
                // With no recent scripts, the clear entry is shown but disabled.
                EXPECT_FALSE(OpenMenu()->actions().front()->isEnabled());
                OpenMenu()->close();
            });
        scenario.When(
            "seven scripts are chosen", [] { return OpenMenu() == nullptr; },
            [&, page] {
                // Choosing s1 to s7 in turn puts each one on top. Seven choices overflow the six
                // slots, so s1 drops out.
                for (const QString& path : paths) {
                    files.openAnswers.push_back(path);
                    page->Click("selectScriptButton");
                }
                files.openAnswers.push_back(paths[3]); // chosen again: keeps its place
                page->Click("selectScriptButton");
                page->Click("recentButton");
            });
        scenario.When(
            "the menu shows", [] { return OpenMenu() != nullptr; },
            [&] {
                menu = MenuTexts(OpenMenu());
                OpenMenu()->close();
            });
    });
    // Newest first: s7 down to s2, with s1 gone and s4 still fourth after its second choice, then
    // a separator and the clear entry.
    EXPECT_EQ(menu, (QStringList{"s7.pes", "s6.pes", "s5.pes", "s4.pes", "s3.pes", "s2.pes", "-",
                                 "Clear Recent Files List"}));

    // The next program start finds the same list; a recent script keeps the results list.
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        auto page = std::make_shared<ScriptPageDriver>(sheet);
        scenario.When(
            "errors are listed", [] { return true; },
            [&, page] {
                // s8 is new to the list, so it goes on top and s2 falls out.
                ChooseAndRun(*page, broken);
                EXPECT_FALSE(page->Rows().isEmpty());
                page->Click("recentButton");
            });
        scenario.When(
            "the menu shows again", [] { return OpenMenu() != nullptr; },
            [&] {
                EXPECT_EQ(MenuTexts(OpenMenu()),
                          (QStringList{"s8.pes", "s7.pes", "s6.pes", "s5.pes", "s4.pes", "s3.pes",
                                       "-", "Clear Recent Files List"}));
                // The next step waits until the name field shows the picked script.
                PickMenuEntry(OpenMenu(), QStringLiteral("s5.pes"));
            });
        scenario.When(
            "s5 is taken",
            [page] {
                return Child<QLineEdit>(&page->Page(), "scriptName")->text() ==
                       QStringLiteral("s5.pes");
            },
            [&, page] {
                EXPECT_FALSE(page->Rows().isEmpty());
                EXPECT_EQ(States(*page),
                          kChosen); // the lines stay, Clear and Save as after a choice
                page->Click("recentButton");
            });
        scenario.When(
            "the menu opens for clearing", [] { return OpenMenu() != nullptr; },
            [&] { PickMenuEntry(OpenMenu(), QStringLiteral("Clear Recent Files List")); });
        // A step with no action only waits for its condition, here for the emptied recent list.
        scenario.When("the list is cleared",
                      [page] { return page->Page().RecentList().count() == 0; });
    });
    QSettings settings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"));
    settings.beginGroup(QStringLiteral("ScriptTab"));
    // Clearing sets the count to zero but does not erase the stored names, so slot 0 still holds
    // one.
    EXPECT_EQ(settings.value(QStringLiteral("FileCount")).toUInt(), 0u);
    EXPECT_EQ(settings.value(QStringLiteral("RecentFileName0")).toString(),
              QStringLiteral("s3.pes")); // the names stay
    EXPECT_EQ(settings.value(QStringLiteral("WorkingDirectoryScripts")).toString(),
              scripts.path() + "/");
}

TEST_F(ScriptPage, MultiplexCheckBoxSwitchesTheBoard) {
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        scenario.When(
            "checked", [] { return true; },
            [&] {
                ScriptPageDriver page(sheet);
                page.ShowPage();
                // Each click toggles the box, and the simulated kit's multiplex state follows it
                // at once.
                page.Click("multiplexBox");
                EXPECT_TRUE(Kit()->HeaderMultiplex());
                page.Click("multiplexBox");
                EXPECT_FALSE(Kit()->HeaderMultiplex());
            });
    });
}

TEST_F(ScriptPage, MultiplexFailureEndsTheProgram) {
    // The sheet is built over a link that can be made to fail. This test drives its own sheet and
    // scenario instead of RunRunningProgram.
    CLS3100Sheet sheet(&FaultyLink::Table());
    Scenario scenario;
    scenario.When(
        "running", [&] { return sheet.Running(); },
        [&] {
            ScriptPageDriver page(sheet);
            page.ShowPage();
            // From this point the link fails, so the command sent for the multiplex click fails.
            FaultyLink::FailFrom({0x7E, 54});
            page.Click("multiplexBox");
        });
    RunProgram(sheet, scenario);
    // The failed board command both shows the error box and asks the whole program to end.
    EXPECT_TRUE(ProgramEndRequested());
    EXPECT_EQ(answering.shown,
              std::vector<RecordedMessage>{ErrorMessage(
                  "Error - Unable to communicate with LK3100 kit\nCheck connections and restart "
                  "the program")});
}

TEST_F(ScriptPage, SettingsThatCannotBeWrittenAreReportedAndThePageStaysUsable) {
    // A settings folder that cannot exist: below a plain file.
    const QString blocked = FolderPath(QStringLiteral("plain-file"));
    // Writing an empty file under that name makes any folder below it impossible to create.
    WriteScript(QStringLiteral("plain-file"), "");
    // Points the native user-scope settings below that file, so settings cannot be stored.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked + "/settings");
    const QString path = WriteScript(QStringLiteral("ok.pes"), "  stop\n");
    RunRunningProgram([&](CLS3100Sheet& sheet) {
        ScriptPageDriver page(sheet);
        Choose(page, path);
        EXPECT_EQ(States(page), kChosen);
        // The recent list still takes the script in memory, even though it cannot be stored.
        EXPECT_EQ(page.Page().RecentList().count(), 1u);
    });
    // One from the script page as the sheet is built, one from the start-up's introduction.
    const RecordedMessage keyError = ErrorMessage("Error - Cannot create registry key");
    EXPECT_EQ(answering.shown, (std::vector<RecordedMessage>{keyError, keyError}));
}

} // namespace
} // namespace lk::test
