// What the script page tests share: file dialogs that hand over chosen paths, message boxes
// answered from a list, a folder of scripts, and a driver for the page's controls.
#pragma once

#include "GuiTestSupport.h"
#include "gui/FileDialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

class QAbstractButton;
class QMenu;

namespace lk {
class CScript;
}

// Readable failure messages for Qt texts.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);

namespace lk::test {

class ScriptedFileDialogs : public FileDialogs {
public:
    QString OpenFile(const FileDialogRequest& request) override;
    QString SaveFile(const FileDialogRequest& request) override;

    // Paths handed out in turn; none left counts as Cancel.
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
};

// Records every box and answers it from the list (Ok once the list is used up).
class AnsweringMessageBoxes : public RecordingMessageBoxes {
public:
    QMessageBox::StandardButton Show(const MessageRequest& request) override;
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<QMessageBox::StandardButtons> buttons;
};

// The script page's controls, as a user reaches them.
class ScriptPageDriver {
public:
    explicit ScriptPageDriver(CLS3100Sheet& sheet);

    CScript& Page() const { return *page_; }
    QAbstractButton* Button(const char* name) const;
    void Click(const char* name) const;
    bool Enabled(const char* name) const;
    QString Text(const char* name) const;
    QStringList Rows() const;
    bool RowsEnd(const QString& last) const;
    // True when the list's last row begins with the prefix.
    bool LastRowStartsWith(const QString& prefix) const;
    // The run has ended: Run reads "Run" again and the list ends with the given line.
    bool Finished(const QString& last = QStringLiteral("Script finished")) const;
    // Makes the script page the current tab.
    void ShowPage() const;

private:
    CLS3100Sheet& sheet_;
    CScript* page_;
};

// For programs whose steps all run as scenario steps.
inline void NoAction(CLS3100Sheet&) {}

// The open ">" menu: its entries top to bottom (separators as "-"), and picking one.
QMenu* OpenMenu();
QStringList MenuTexts(const QMenu* menu);
void PickMenuEntry(QMenu* menu, const QString& text);

class ScriptPageTest : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a script into the test's folder and returns its path.
    QString WriteScript(const QString& name, const std::string& source);
    QString FolderPath(const QString& name) const;
    std::string FileBytes(const QString& name) const;
    // Picks the script through Select Script.
    void Choose(const ScriptPageDriver& page, const QString& path);
    // Picks the script through Select Script and presses Run.
    void ChooseAndRun(const ScriptPageDriver& page, const QString& path);
    // Waits of the board object that would only slow the tests down are cut short.
    static void ShortenBoardWaits(CLS3100Sheet& sheet);
    // A scenario's first step: with the board's waits shortened, picks the script and runs it.
    std::shared_ptr<ScriptPageDriver> StartScript(CLS3100Sheet& sheet, Scenario& scenario,
                                                  const QString& path);

    ScriptedFileDialogs files;
    AnsweringMessageBoxes answering;
    QTemporaryDir scripts;
};

} // namespace lk::test
