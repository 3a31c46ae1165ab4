/*
 * Test helpers shared by the script page tests. ScriptedFileDialogs and AnsweringMessageBoxes
 * stand in for the real dialogs: each records the request it gets and returns the next queued
 * answer. ScriptPageDriver finds the CScript page inside a sheet and works its buttons by object
 * name. Free functions read and pick entries of the open popup menu. ScriptPageTest installs both
 * fakes in SetUp, keeps scripts in a temporary folder, and offers StartScript, which adds a
 * scenario step that picks a script and runs it.
 */
#include "ScriptPageSupport.h"

#include "gui/CLS3100Sheet.h"
#include "gui/CScript.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <fstream>

// Lets gtest print a QString in failure messages as quoted text, converted with toStdString, which
// gives UTF-8.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << "{";
    // Prints as {"a", "b"}: nothing before the first entry, then a comma and a space before each
    // later one.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(texts[i], out);
    }
    *out << "}";
}

namespace lk::test {

QString ScriptedFileDialogs::OpenFile(const FileDialogRequest& request) {
    // The request is kept before any answer is taken, so a test can check the caption, filter and
    // folder even of a dialog that was cancelled.
    openRequests.push_back(request);
    if (openAnswers.empty()) {
        return {};
    }
    // Answers are used first in, first out, one per dialog.
    QString path = openAnswers.front();
    openAnswers.pop_front();
    return path;
}

QString ScriptedFileDialogs::SaveFile(const FileDialogRequest& request) {
    saveRequests.push_back(request);
    if (saveAnswers.empty()) {
        return {};
    }
    QString path = saveAnswers.front();
    saveAnswers.pop_front();
    return path;
}

QMessageBox::StandardButton AnsweringMessageBoxes::Show(const MessageRequest& request) {
    // The base records the box in shown. The offered buttons go into a separate list at the same
    // index.
    RecordingMessageBoxes::Show(request);
    buttons.push_back(request.buttons);
    if (answers.empty()) {
        return QMessageBox::Ok;
    }
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
}

ScriptPageDriver::ScriptPageDriver(CLS3100Sheet& sheet)
    : sheet_(sheet), page_(sheet.findChild<CScript*>()) {
    // A missing page is reported as a test failure, but the driver is still built, with a null
    // page.
    EXPECT_NE(page_, nullptr);
}

QAbstractButton* ScriptPageDriver::Button(const char* name) const {
    return Child<QAbstractButton>(page_, name);
}

void ScriptPageDriver::Click(const char* name) const {
    QAbstractButton* button = Button(name);
    // A disabled button gives a failure that names it. Qt's click() then does nothing on a
    // disabled button, so the test goes on without the click taking effect.
    EXPECT_TRUE(button->isEnabled()) << name << " is disabled";
    button->click();
}

bool ScriptPageDriver::Enabled(const char* name) const {
    return Button(name)->isEnabled();
}

QString ScriptPageDriver::Text(const char* name) const {
    return Button(name)->text();
}

QStringList ScriptPageDriver::Rows() const {
    return page_->ResultRows();
}

bool ScriptPageDriver::RowsEnd(const QString& last) const {
    const QStringList rows = Rows();
    // An empty list never matches, whatever last is.
    return !rows.isEmpty() && rows.back() == last;
}

bool ScriptPageDriver::LastRowStartsWith(const QString& prefix) const {
    const QStringList rows = Rows();
    return !rows.isEmpty() && rows.back().startsWith(prefix);
}

bool ScriptPageDriver::Finished(const QString& last) const {
    return Text("runButton") == QStringLiteral("Run") && RowsEnd(last);
}

void ScriptPageDriver::ShowPage() const {
    sheet_.Tabs().setCurrentWidget(page_);
}

QMenu* OpenMenu() {
    // Null when no popup is open or when the active popup is not a QMenu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

void PickMenuEntry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            // Making the action active and pressing Return triggers it through the menu, as a
            // keyboard user would.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    // With no match, the failure is recorded and the menu is closed, so no popup is left open for
    // later steps.
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    menu->close();
}

void ScriptPageTest::SetUp() {
    ProgramTest::SetUp();
    // Stops the test if the temporary folder could not be made, since every script path lies in
    // it.
    ASSERT_TRUE(scripts.isValid());
    SetMessageBoxes(&answering);
    SetFileDialogs(&files);
}

void ScriptPageTest::TearDown() {
    SetFileDialogs(nullptr);
    ProgramTest::TearDown();
}

QString ScriptPageTest::FolderPath(const QString& name) const {
    return scripts.filePath(name);
}

QString ScriptPageTest::WriteScript(const QString& name, const std::string& source) {
    QString path = FolderPath(name);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned. Binary mode writes the bytes without newline translation.
    std::ofstream(path.toStdString(), std::ios::binary) << source;
    return path;
}

std::string ScriptPageTest::FileBytes(const QString& name) const {
    std::ifstream file(FolderPath(name).toStdString(), std::ios::binary);
    // Reads every byte to the end. A file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
}

void ScriptPageTest::Choose(const ScriptPageDriver& page, const QString& path) {
    page.ShowPage();
    // The answer must be queued before the click, because the dialog is asked during the click.
    files.openAnswers.push_back(path);
    page.Click("selectScriptButton");
}

void ScriptPageTest::ChooseAndRun(const ScriptPageDriver& page, const QString& path) {
    Choose(page, path);
    page.Click("runButton");
}

void ScriptPageTest::ShortenBoardWaits(CLS3100Sheet& sheet) {
    sheet.Board().SetSleepFunction([](unsigned ms) {
        // The wait after an abort lets the board stop; the simulated kit stops at once.
        QTest::qSleep(static_cast<int>(std::min(ms, 50u)));
    });
}

std::shared_ptr<ScriptPageDriver>
ScriptPageTest::StartScript(CLS3100Sheet& sheet, Scenario& scenario, const QString& path) {
    auto page = std::make_shared<ScriptPageDriver>(sheet);
    // The condition is always true, so this becomes the scenario's first step. The page is held by
    // a shared pointer, so it outlives this call and is shared with the steps the caller adds.
    scenario.When(
        "started", [] { return true; },
        [this, &sheet, page, path] {
            ShortenBoardWaits(sheet);
            ChooseAndRun(*page, path);
        });
    return page;
}

} // namespace lk::test
