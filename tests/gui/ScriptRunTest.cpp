// Scripts run from the script page on the simulated kit: the results list line by line,
// the message box and the two script dialogs answered, aborts, run-time and file errors, the
// page and sheet locked while a script runs, and the program closed in the middle of a run.
#include "ScriptPageSupport.h"
#include "gui/CDialog_Entry.h"
#include "gui/CDialog_YesNo.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CScript.h"
#include "gui/ProgramEnd.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <fstream>

namespace lk::test {
namespace {

// The window title of every box and dialog that a script shows while it waits for the user.
const char kScriptPaused[] = "Script Message-Script Paused";

// Each test writes its script to test.pes in the fixture's folder and starts it through Run. The
// final step copies the list as it stood when the run ended.
class ScriptRun : public ScriptPageTest {
protected:
    // Runs the script from the page, then the steps; the last step's condition is that the
    // list ends with `last`. Returns the rows the list ended with.
    QStringList Run(const std::string& source, const QString& last,
                    const std::function<void(ScriptPageDriver&, Scenario&)>& addSteps = {}) {
        // Every call uses the same file name, so a test with several cases overwrites the script
        // each time.
        const QString path = WriteScript(QStringLiteral("test.pes"), source);
        QStringList rows;
        RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
            const auto page = StartScript(sheet, scenario, path);
            // The extra steps come between the start and the final check, so they act while the
            // script is still running.
            if (addSteps) {
                addSteps(*page, scenario);
            }
            scenario.When(
                "the list ends with " + last.toStdString(),
                [page, last] { return page->Finished(last); },
                [&rows, page] { rows = page->Rows(); });
        });
        return rows;
    }
};

TEST_F(ScriptRun, OutputLinesJoinAndTheRunFinishes) {
    // $FFFE is shown as -2 by %d and as 65534 by %u, as a 16-bit two's-complement value. The \c
    // keeps the next disp on the same row, which gives "stepdone".
    const QStringList rows = Run("x word $FFFE\n"
                                 "  disp \"step\\c\"\n"
                                 "  disp \"done\"\n"
                                 "  disp \"count=%d\", x\n"
                                 "  disp \"count=%u\", x\n"
                                 "  disp \"bits %4b\", 5\n"
                                 "  disp \"level %q\", 16384\n"
                                 "  disp \"bad %s\", 1\n"
                                 "  stop\n",
                                 QStringLiteral("Script finished"));
    // A bad type letter such as %s is listed as an error row, and the run goes on to finish.
    EXPECT_EQ(rows,
              (QStringList{"Script running...", "stepdone", "count=-2", "count=65534", "bits 0101",
                           "level 0.500015", "Error: Invalid type specifier in string 'bad %s'",
                           "Script finished"}));
}

TEST_F(ScriptRun, ClearOutputEmptiesTheList) {
    // cls removes everything listed before it, "Script running..." included, so only the rows
    // after it remain.
    const QStringList rows =
        Run("  disp \"gone\"\n  cls\n  disp \"kept\"\n  stop\n", QStringLiteral("Script finished"));
    EXPECT_EQ(rows, (QStringList{"kept", "Script finished"}));
}

TEST_F(ScriptRun, TheFiveHundredFirstLinePushesOutTheFirst) {
    // The loop counts i from 1 to 501.
    const QStringList rows = Run("i word 0\n"
                                 "  while i < 501\n"
                                 "    add 1, i\n"
                                 "    disp \"line %u\", i\n"
                                 "  endwhile\n"
                                 "  stop\n",
                                 QStringLiteral("Script finished"));
    // "Script running...", 501 lines and "Script finished": the first three are gone.
    QStringList expected;
    for (int i = 3; i <= 501; ++i) {
        expected.push_back(QStringLiteral("line %1").arg(i));
    }
    expected.push_back(QStringLiteral("Script finished"));
    EXPECT_EQ(rows, expected);
}

TEST_F(ScriptRun, RunTimeAndFileErrorsEndTheRun) {
    struct Case {
        const char* name;
        std::string source;
        const char* last;
    };
    // Each case names the row that ends its run. Two of the texts begin with "\r\n", exactly as
    // the page lists them.
    const Case cases[] = {
        {"stack underflow", "  delay 1\n  return\n  stop\n", "\r\nError Stack underflow at line 2"},
        {"missing read file", "n word 0\n  fopenr \"absent.txt\", \"%d\", n\n  stop\n",
         "Error: Unable to open file: absent.txt"},
        {"read past the end",
         "n word 0\nv word 0\n  fopenr \"one.txt\", \"%d\", n\n"
         "  filer v\n  filer v\n  stop\n",
         "\r\nError Attempt to read past end of file at line 5"},
    };
    // one.txt holds a single value, so the second filer in the third case reads past its end.
    std::ofstream(FolderPath(QStringLiteral("one.txt")).toStdString()) << "1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Waits until the list ends with the case's error and Run reads "Run" again.
        const QStringList rows = Run(c.source, QString::fromLatin1(c.last));
        ASSERT_FALSE(rows.isEmpty());
        // Every case lists the start line first. Only the final row differs between cases.
        EXPECT_EQ(rows.front(), QStringLiteral("Script running..."));
    }
}

TEST_F(ScriptRun, RunningLocksThePageAndTheSheetUntilAbort) {
    // An endless loop, so the run can only end through Abort.
    const QStringList rows = Run(
        "loop delay 5\n  jmp loop\n", QStringLiteral("Script aborted at line 1"),
        [&](ScriptPageDriver& page, Scenario& scenario) {
            scenario.When(
                "running", [&page] { return page.Text("runButton") == QStringLiteral("Abort"); },
                [&page] {
                    CLS3100Sheet* sheet = page.Page().Sheet();
                    EXPECT_TRUE(page.Enabled("runButton"));
                    for (const char* name :
                         {"selectScriptButton", "recentButton", "multiplexBox",
                          "clearResultsButton", "saveResultsButton", "seeTraceButton"}) {
                        EXPECT_FALSE(page.Enabled(name)) << name;
                    }
                    // While a script runs, the sheet's tab bar and its options, clock and about
                    // controls are off. Only Close stays on.
                    EXPECT_FALSE(sheet->Tabs().tabBar()->isEnabled());
                    EXPECT_FALSE(Child<QPushButton>(sheet, "optionsButton")->isEnabled());
                    EXPECT_FALSE(Child<QComboBox>(sheet, "clockSelector")->isEnabled());
                    EXPECT_FALSE(Child<QPushButton>(sheet, "aboutButton")->isEnabled());
                    EXPECT_TRUE(Child<QPushButton>(sheet, "closeButton")->isEnabled());
                    EXPECT_TRUE(page.Page().isEnabled()); // the page itself stays usable

                    page.Click("runButton");
                    // The page is back at once; the end report adds its line later.
                    EXPECT_EQ(page.Text("runButton"), QStringLiteral("Run"));
                    EXPECT_TRUE(page.Enabled("selectScriptButton"));
                    EXPECT_TRUE(page.Enabled("clearResultsButton"));
                    EXPECT_TRUE(sheet->Tabs().tabBar()->isEnabled());
                    EXPECT_TRUE(Child<QPushButton>(sheet, "aboutButton")->isEnabled());
                });
        });
    // The loop's delay or its jump.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.back() == QStringLiteral("Script aborted at line 1") ||
                rows.back() == QStringLiteral("Script aborted at line 2"));
}

TEST_F(ScriptRun, MessageBoxOkGoesOnAndCancelAborts) {
    answering.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    const QStringList rows = Run("  dialog \"hello %d\", 7\n"
                                 "  disp \"after ok\"\n"
                                 "  dialog \"again\"\n"
                                 "  disp \"not reached\"\n"
                                 "  stop\n",
                                 QStringLiteral("Script aborted at line 3"));
    EXPECT_EQ(rows, (QStringList{"Script running...", "after ok", "Script aborted at line 3"}));
    // Each box's text has its format applied: "hello %d" with 7 gives "hello 7".
    EXPECT_EQ(answering.shown,
              (std::vector<RecordedMessage>{{QMessageBox::Information, kScriptPaused, "hello 7"},
                                            {QMessageBox::Information, kScriptPaused, "again"}}));
    ASSERT_EQ(answering.buttons.size(), 2u);
    // Only the first box's buttons are checked.
    EXPECT_EQ(answering.buttons[0], QMessageBox::Ok | QMessageBox::Cancel);
}

// Presses a button of the open yes/no dialog after checking its caption and question.
std::function<void()> AnswerYesNo(const char* question, const char* button) {
    // The returned function is a scenario action. It looks up the open dialog when it runs, not
    // when it is built.
    return [question, button] {
        CDialog_YesNo* dialog = ModalDialog<CDialog_YesNo>();
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(kScriptPaused));
        EXPECT_EQ(Child<QLabel>(dialog, "question")->text(), QString::fromLatin1(question));
        Child<QPushButton>(dialog, button)->click();
    };
}

// Step condition: true while a yes/no dialog is the modal dialog.
bool YesNoOpen() {
    return ModalDialog<CDialog_YesNo>() != nullptr;
}

TEST_F(ScriptRun, YesNoDialogAnswersReachTheScript) {
    // a starts at 5, so the first question reads "sure 5?". Yes stores 1 and No stores 0, as the
    // rows a=1 and a=0 show.
    const std::string source = "a word 5\n"
                               "  dialogyesno \"sure %d?\", a\n"
                               "  disp \"a=%d\", a\n"
                               "  dialogyesno \"again?\", a\n"
                               "  disp \"a=%d\", a\n"
                               "  dialogyesno \"last?\", a\n"
                               "  disp \"not reached\"\n"
                               "  stop\n";
    const QStringList rows =
        Run(source, QStringLiteral("Script aborted at line 6"),
            [&](ScriptPageDriver&, Scenario& scenario) {
                scenario.When("the first question", YesNoOpen, AnswerYesNo("sure 5?", "yesButton"));
                scenario.When("the second question", YesNoOpen, AnswerYesNo("again?", "noButton"));
                scenario.When("the third question", YesNoOpen, AnswerYesNo("last?", "abortButton"));
            });
    EXPECT_EQ(rows, (QStringList{"Script running...", "a=1", "a=0", "Script aborted at line 6"}));
}

TEST_F(ScriptRun, ClosingTheYesNoDialogAborts) {
    const QStringList rows =
        Run("a word 0\n  dialogyesno \"close me\", a\n  stop\n",
            QStringLiteral("Script aborted at line 2"), [&](ScriptPageDriver&, Scenario& scenario) {
                scenario.When("the question", YesNoOpen, [] {
                    // Escape closes the dialog without pressing a button, and the run is aborted
                    // just as with Abort.
                    QTest::keyClick(ModalDialog<CDialog_YesNo>(), Qt::Key_Escape);
                });
            });
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.back(), QStringLiteral("Script aborted at line 2"));
}

bool EntryOpen() {
    return ModalDialog<CDialog_Entry>() != nullptr;
}

// Checks the open entry dialog's prompt and text, types a value and presses OK (or Abort).
std::function<void()> Enter(const char* prompt, const char* shown, const char* typed,
                            const char* button = "okButton") {
    // The C strings are captured by value. Every caller passes string literals, so they stay valid
    // when the step runs later.
    return [=] {
        CDialog_Entry* dialog = ModalDialog<CDialog_Entry>();
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(kScriptPaused));
        EXPECT_EQ(Child<QLabel>(dialog, "prompt")->text(), QString::fromLatin1(prompt));
        auto* edit = Child<QLineEdit>(dialog, "value");
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown));
        // The field is cleared first, so the typed text replaces what the dialog filled in.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        Child<QPushButton>(dialog, button)->click();
    };
}

TEST_F(ScriptRun, EntryDialogValuesAreCheckedAndSent) {
    // g starts at $1F. For %x it is shown as "1f" in the prompt and "$1f" in the field, while %u
    // shows plain decimal.
    const std::string source = "g word $1F\n"
                               "  dialogentry \"Gain %x\", g\n"
                               "  disp \"g=%u\", g\n"
                               "  dialogentry \"Level %u\", g\n"
                               "  disp \"g=%x\", g\n"
                               "  dialogentry \"Gain %x\", g\n"
                               "  disp \"not reached\"\n"
                               "  stop\n";
    const QStringList rows =
        Run(source, QStringLiteral("Script aborted at line 6"),
            [&](ScriptPageDriver&, Scenario& scenario) {
                // The refused 12a brings the first error box. 0x00ff in the retry is accepted as
                // 255 and listed as g=255.
                scenario.When("the first entry", EntryOpen, Enter("Gain 1f", "$1f", "12a"));
                // A bad decimal text is asked for again, showing what was typed.
                scenario.When("asked again", EntryOpen, Enter("Gain 1f", "12a", "0x00ff"));
                scenario.When("the second entry", EntryOpen, Enter("Level 255", "255", "70000"));
                // 70000 is refused as out of range. -32677 is accepted and kept as 16 bits: 65536
                // - 32677 = 32859 = $805b, which the next prompt shows.
                scenario.When("asked again for range", EntryOpen,
                              Enter("Level 255", "70000", "-32677"));
                // A bad hexadecimal text aborts.
                scenario.When("the third entry", EntryOpen, Enter("Gain 805b", "$805b", "$1G"));
            });
    EXPECT_EQ(rows,
              (QStringList{"Script running...", "g=255", "g=805b", "Script aborted at line 6"}));
    // One box for each refused text, in order: 12a, 70000 and $1G.
    EXPECT_EQ(answering.shown, (std::vector<RecordedMessage>{
                                   ErrorMessage("Error - Value must be hexadecimal or integer"),
                                   ErrorMessage("Error - Value out of range."),
                                   ErrorMessage("Error - Value must be hexadecimal or integer")}));
}

TEST_F(ScriptRun, EntryDialogAbortButtonAndBadTypeLetter) {
    const std::string source = "g word 1\n"
                               "  dialogentry \"signed %d\", g\n"
                               "  disp \"g=%u\", g\n"
                               "  dialogentry \"Gain %x\", g\n"
                               "  stop\n";
    const QStringList rows =
        Run(source, QStringLiteral("Script aborted at line 4"),
            [&](ScriptPageDriver&, Scenario& scenario) {
                // After the %d line g is 0, so the %x prompt reads "Gain 0". The typed 5 is
                // dropped because Abort is pressed.
                scenario.When("the entry", EntryOpen, Enter("Gain 0", "$0", "5", "abortButton"));
            });
    // "%d" shows no dialog: its error text is listed and 0 answered.
    EXPECT_EQ(rows, (QStringList{"Script running...",
                                 "Error: Invalid type specifier in string 'signed %d'", "g=0",
                                 "Script aborted at line 4"}));
}

TEST_F(ScriptRun, ARunStartedAfterAbortStopsTheOldThreadFirst) {
    // Prints a tick on each pass, so a new tick row shows that the run is alive.
    const QString path = WriteScript(QStringLiteral("loop.pes"), "loop disp \"tick\"\n"
                                                                 "  delay 1\n"
                                                                 "  jmp loop\n");
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        const auto page = StartScript(sheet, scenario, path);
        scenario.When(
            "ticking", [page] { return page->RowsEnd(QStringLiteral("tick")); },
            [page] {
                // Both clicks happen in one step, with no event processing between them.
                page->Click("runButton"); // Abort
                page->Click("runButton"); // and at once Run again
                EXPECT_EQ(page->Text("runButton"), QStringLiteral("Abort"));
            });
        scenario.When(
            "ticking again", [page] { return page->RowsEnd(QStringLiteral("tick")); },
            [page] {
                // The first run's abort report must not be in the list by the time the second run
                // ticks.
                EXPECT_FALSE(page->Rows().contains(QStringLiteral("Script aborted at line 1")));
                page->Click("runButton");
            });
        // No action: the scenario ends once the second run's abort line is listed and Run is back.
        scenario.When("aborted", [page] {
            return page->Text("runButton") == QStringLiteral("Run") &&
                   page->LastRowStartsWith(QStringLiteral("Script aborted"));
        });
    });
}

// Closes the program from inside the run, and measures until the sheet is gone.
class ClosingDuringARun : public ScriptRun {
protected:
    // The sheet lives in the inner block, so the time returned covers the end request, the rest of
    // RunProgram and the sheet's destruction.
    qint64 CloseWhen(const std::string& source, std::function<bool()> condition) {
        const QString path = WriteScript(QStringLiteral("test.pes"), source);
        QElapsedTimer sinceClose;
        {
            CLS3100Sheet sheet;
            auto page = std::make_shared<ScriptPageDriver>(sheet);
            Scenario scenario;
            // Uses its own sheet and scenario. The script is chosen and run once the sheet is
            // running.
            scenario.When(
                "running", [&] { return sheet.Running(); },
                [&, page] { ChooseAndRun(*page, path); });
            // The timer starts just before the end request, in the same step.
            scenario.When("ready to close", std::move(condition), [&] {
                sinceClose.start();
                RequestProgramEnd(); // what the Close button does
            });
            RunProgram(sheet, scenario);
            // An empty failure text means every step ran.
            EXPECT_EQ(scenario.Failure(), "");
        }
        return sinceClose.elapsed();
    }
};

TEST_F(ClosingDuringARun, WhileADialogWaitsTheStoreFileIsFinished) {
    // The close comes while one of the two script dialogs is open and waiting for an answer.
    const std::pair<const char*, std::function<bool()>> dialogs[] = {{"dialogyesno", YesNoOpen},
                                                                     {"dialogentry", EntryOpen}};
    for (const auto& [command, open] : dialogs) {
        SCOPED_TRACE(command);
        const qint64 ms = CloseWhen(std::string("a word 0\n"
                                                "  fopenw \"tone.wav\", 8000, 1\n"
                                                "  filew \"%d\", 1\n"
                                                "  filew \"%d\", 2\n"
                                                "  ") +
                                        command + " \"close now %u\", a\n  stop\n",
                                    open);
        // Closing must not wait for the dialog: the whole close takes less than a second.
        EXPECT_LT(ms, 1000);
        const std::string wav = FileBytes(QStringLiteral("tone.wav"));
        // The file holds 4 bytes of data after the first 46, for the two filew values.
        ASSERT_EQ(wav.size(), 46u + 4u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // RIFF stores the file size minus 8 at byte 4: 50 - 8 = 42.
        EXPECT_EQ(static_cast<unsigned char>(wav[4]), 38 + 4); // sizes written at the close
        // Byte 42 holds the data length, 4.
        EXPECT_EQ(static_cast<unsigned char>(wav[42]), 4);
        // The file is removed so that the next case starts without it.
        QFile::remove(FolderPath(QStringLiteral("tone.wav")));
    }
}

TEST_F(ClosingDuringARun, WhileTheScriptPrintsInALoop) {
    // The board at the link's own pace, so the page keeps up with it.
    setenv("LK3100_SIM", "pace=line", 1);
    // The condition looks the page up among the top-level widgets each time it is checked, because
    // the sheet is local to CloseWhen.
    CScript* page = nullptr;
    const qint64 ms = CloseWhen("loop disp \"tick\"\n  jmp loop\n", [&page] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if ((page = widget->findChild<CScript*>()) != nullptr) {
                break;
            }
        }
        // More than 100 rows means the loop has printed for a while before the close.
        return page != nullptr && page->ResultRows().size() > 100;
    });
    // The close must end the print loop and the program within a second.
    EXPECT_LT(ms, 1000);
}

} // namespace
} // namespace lk::test
