// The two script dialogs on their own (captions, results of every button), and pictures of the
// script page in each state, both dialogs and the trace viewer from a run on the simulated kit.
#include "ScriptPageSupport.h"
#include "gui/CDialog_Entry.h"
#include "gui/CDialog_YesNo.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CMTrace.h"
#include "gui/CScript.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lk::test {
namespace {

// Runs the dialog modally and presses the key or button once it shows.
template <typename Dialog>
int ExecPressing(Dialog& dialog, const char* button, const QString& typed = {}) {
    // A zero-delay single shot runs only once exec has started its event loop, because exec blocks
    // until the dialog closes.
    QTimer::singleShot(0, &dialog, [&dialog, button, typed] {
        // A default QString is null, so typing is skipped unless text is passed. An empty string
        // still clears the edit.
        if (!typed.isNull()) {
            auto* edit = Child<QLineEdit>(&dialog, "value");
            edit->clear();
            QTest::keyClicks(edit, typed);
        }
        if (button == nullptr) {
            // Escape makes a QDialog reject, which is how the Esc case is produced.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            Child<QPushButton>(&dialog, button)->click();
        }
    });
    return dialog.exec();
}

TEST(ScriptDialogs, YesNoGivesSixSevenOrThree) {
    EnsureApplication();
    const std::pair<const char*, int> cases[] = {
        {"yesButton", 6}, {"noButton", 7}, {"abortButton", 3}, {nullptr, 3}};
    // Escape gives the same result as the abort button.
    for (const auto& [button, expected] : cases) {
        SCOPED_TRACE(button == nullptr ? "Esc" : button);
        CDialog_YesNo dialog(nullptr);
        // Before exec, result holds 1.
        EXPECT_EQ(dialog.result, 1);
        EXPECT_EQ(dialog.caption, QStringLiteral("Dialog Yes No"));
        // The caption set before exec becomes the window title when the dialog runs, as the title
        // check after exec shows.
        dialog.caption = QStringLiteral("Asked");
        dialog.SetQuestion(QStringLiteral("<b>sure?</b>"));
        EXPECT_EQ(ExecPressing(dialog, button), expected);
        EXPECT_EQ(dialog.result, expected);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Asked"));
    }
}

TEST(ScriptDialogs, EntryGivesTheTextOnlyForOk) {
    EnsureApplication();
    struct Case {
        const char* button;
        int result;
    };
    // Only OK accepts. Abort and Escape both reject.
    const Case cases[] = {{"okButton", QDialog::Accepted},
                          {"abortButton", QDialog::Rejected},
                          {nullptr, QDialog::Rejected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button == nullptr ? "Esc" : c.button);
        CDialog_Entry dialog(nullptr);
        EXPECT_EQ(dialog.caption, QStringLiteral("Dialog Entry"));
        dialog.SetPrompt(QStringLiteral("Gain"));
        dialog.SetValueText(QStringLiteral("$1f"));
        EXPECT_EQ(ExecPressing(dialog, c.button, QStringLiteral("0x00ff")), c.result);
        // ValueText returns the typed text whatever the button, so only the result code separates
        // OK from the others.
        EXPECT_EQ(dialog.ValueText(), QStringLiteral("0x00ff"));
    }
}

void Picture(QWidget* window, const QString& name) {
    // Pending events are processed so that layout and painting are finished before the grab.
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(LK_SCREENSHOT_FOLDER));
    // save returns false if the file cannot be written, which fails the check under the picture's
    // name.
    EXPECT_TRUE(window->grab().save(QStringLiteral(LK_SCREENSHOT_FOLDER "/") + name + ".png"))
        << name.toStdString();
}

using ScriptPictures = ScriptPageTest;

TEST_F(ScriptPictures, PageStatesDialogsAndTraceViewer) {
    // The script ends in a loop with no exit, so it keeps running until it is aborted. This gives
    // time to picture the running state.
    const QString path = WriteScript(QStringLiteral("demo.pes"), "g word $1F\n"
                                                                 "a word 0\n"
                                                                 "  logon\n"
                                                                 "  write g, *$11, 1\n"
                                                                 "  read *$E1, a, 1\n"
                                                                 "  logoff\n"
                                                                 "  disp \"E1 reads %02X\", a\n"
                                                                 "  dialogyesno \"Go on?\", a\n"
                                                                 "  dialogentry \"Gain %x\", g\n"
                                                                 "loop delay 5\n"
                                                                 "  jmp loop\n");
    // Each When step fires once its condition holds, so the pictures are taken in the order the
    // script reaches each state.
    RunRunningProgram(NoAction, [&](CLS3100Sheet& sheet, Scenario& scenario) {
        auto page = std::make_shared<ScriptPageDriver>(sheet);
        scenario.When(
            "no script yet", [] { return true; },
            [&, page] {
                ShortenBoardWaits(sheet);
                page->ShowPage();
                Picture(&sheet, QStringLiteral("script-page-no-script"));
                // Choosing the script and running it leads in turn to the yes-no question, then
                // the entry, then the running state.
                ChooseAndRun(*page, path);
            });
        scenario.When(
            "the question", [] { return ModalDialog<CDialog_YesNo>() != nullptr; },
            [] {
                Picture(ModalDialog<CDialog_YesNo>(), QStringLiteral("script-dialog-yes-no"));
                Child<QPushButton>(ModalDialog<CDialog_YesNo>(), "yesButton")->click();
            });
        scenario.When(
            "the entry", [] { return ModalDialog<CDialog_Entry>() != nullptr; },
            [] {
                Picture(ModalDialog<CDialog_Entry>(), QStringLiteral("script-dialog-entry"));
                Child<QPushButton>(ModalDialog<CDialog_Entry>(), "okButton")->click();
            });
        scenario.When(
            "running", [page] { return page->Text("runButton") == QStringLiteral("Abort"); },
            [&, page] {
                Picture(&sheet, QStringLiteral("script-page-running"));
                page->Click("runButton");
            });
        scenario.When(
            "aborted", [page] { return page->LastRowStartsWith(QStringLiteral("Script aborted")); },
            [&, page] {
                Picture(&sheet, QStringLiteral("script-page-ready"));
                // After the abort the trace viewer is opened, and its OK button closes it.
                page->Click("seeTraceButton");
            });
        scenario.When(
            "the trace viewer", [] { return ModalDialog<CMTrace>() != nullptr; },
            [] {
                Picture(ModalDialog<CMTrace>(), QStringLiteral("trace-viewer"));
                Child<QPushButton>(ModalDialog<CMTrace>(), "okButton")->click();
            });
    });
    // Checking each file after the run confirms that every scenario step was reached and saved its
    // picture.
    for (const char* name : {"script-page-no-script", "script-page-running", "script-page-ready",
                             "script-dialog-yes-no", "script-dialog-entry", "trace-viewer"}) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(LK_SCREENSHOT_FOLDER "/") +
                                  QString::fromLatin1(name) + ".png"))
            << name;
    }
}

} // namespace
} // namespace lk::test
