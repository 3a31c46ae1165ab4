/*
 * The Script Handler page builds its controls and hands every run action to a ScriptSession,
 * created on first use through Session(). The session calls back through the ScriptView methods at
 * the end of the class. Its requests reach this page through calls_, the queue its poster fills.
 * SyncResults copies the session's results into rows_, and Refresh limits that to one redraw per
 * kSyncMs. UpdateControls derives each control's state from the session and locks the rest of the
 * sheet while a run is active.
 */
#include "gui/CScript.h"

#include "gui/CDataViewer.h"
#include "gui/CDialog_Entry.h"
#include "gui/CDialog_YesNo.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CMTrace.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace lk {

namespace {

// The caption of each dialog a script opens while it waits for the user.
constexpr char kScriptPaused[] = "Script Message-Script Paused";

// Builds a widget from the forwarded constructor arguments and names it, so each member in the
// constructor's initializer list is made and named in one expression.
template <typename Widget, typename... Args> Widget* Named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The text is read as UTF-8.
QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CScript::CScript(QWidget* parent)
    : CSheetPage(QStringLiteral("Script Handler"), parent),
      selectButton_(Named<QPushButton>("selectScriptButton", QStringLiteral("Select Script..."))),
      recentButton_(Named<QPushButton>("recentButton", QStringLiteral(">"))),
      scriptName_(Named<QLineEdit>("scriptName")),
      runButton_(Named<QPushButton>("runButton", QStringLiteral("Run Script"))),
      clearButton_(Named<QPushButton>("clearResultsButton", QStringLiteral("Clear Results"))),
      saveButton_(Named<QPushButton>("saveResultsButton", QStringLiteral("Save Results..."))),
      traceButton_(Named<QPushButton>("seeTraceButton", QStringLiteral("See Trace..."))),
      plotButton_(Named<QPushButton>("plotButton", QStringLiteral("Plot..."))),
      results_(Named<QListView>("resultsList")),
      multiplexBox_(Named<QCheckBox>("multiplexBox",
                                     QStringLiteral("Multiplex Q-WIRE ports onto Q-WIRE 1"))) {
    scriptName_->setReadOnly(true);
    // The results list is display only: no selection and no editing. Uniform item sizes let the
    // view skip measuring every row of a long result.
    results_->setSelectionMode(QAbstractItemView::NoSelection);
    results_->setUniformItemSizes(true);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setModel(&rows_);
    for (QPushButton* button : {selectButton_, recentButton_, runButton_, clearButton_, saveButton_,
                                traceButton_, plotButton_}) {
        // No button becomes the default just by taking focus, so Enter never runs or aborts a
        // script.
        button->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(selectButton_);
    top->addWidget(recentButton_);
    top->addWidget(scriptName_, 1);
    top->addWidget(runButton_);
    auto* side = new QVBoxLayout;
    side->addWidget(clearButton_);
    side->addWidget(saveButton_);
    side->addWidget(traceButton_);
    side->addWidget(plotButton_);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(results_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(multiplexBox_);

    connect(selectButton_, &QPushButton::clicked, this, &CScript::OnSelectScript);
    connect(recentButton_, &QPushButton::clicked, this, &CScript::OnRecentMenu);
    connect(runButton_, &QPushButton::clicked, this, &CScript::OnRunOrAbort);
    connect(clearButton_, &QPushButton::clicked, this, &CScript::OnClearResults);
    connect(saveButton_, &QPushButton::clicked, this, &CScript::OnSaveResults);
    connect(traceButton_, &QPushButton::clicked, this, &CScript::OnSeeTrace);
    connect(plotButton_, &QPushButton::clicked, this, &CScript::OnPlot);
    connect(multiplexBox_, &QCheckBox::clicked, this, &CScript::OnMultiplex);

    // One delayed redraw at a time. Refresh arms it, and SyncResults stops it.
    syncTimer_.setSingleShot(true);
    connect(&syncTimer_, &QTimer::timeout, this, &CScript::SyncResults);

    LoadSettings();
    UpdateControls();
}

CScript::~CScript() {
    // The run thread leaves and closes its files while the page and the board still exist.
    session_.reset();
}

// Each page action goes through here. The first call binds the session to the sheet's board, to
// this page as its view, and to a poster that queues calls into calls_.
script::ScriptSession& CScript::Session() {
    if (!session_) {
        // Requests queued for a page that is gone are dropped with its queue.
        session_ = std::make_unique<script::ScriptSession>(
            Sheet()->Board(), static_cast<script::ScriptView&>(*this),
            [this](std::function<void()> call) { calls_.Post(std::move(call)); });
    }
    return *session_;
}

void CScript::LoadSettings() {
    // When the settings cannot be used or loaded, the working directory stays empty and the recent
    // list is not read.
    if (!settings_.Usable()) {
        ShowErrorMessage(this, QStringLiteral("Error - Cannot create registry key"));
        return;
    }
    std::string message;
    if (!recent_.Load(message)) {
        ShowErrorMessage(this, ToQt(message));
        return;
    }
    workingDirectory_ = recent_.workingDirectory();
}

const QStringList& CScript::ResultRows() const {
    return rows_.Rows();
}

void CScript::OnSelectScript() {
    const QString path = ChooseFileToOpen(
        {this, QStringLiteral("Select Script"), ToQt(workingDirectory_),
         QStringLiteral("Script Files (*.pes);;Script Files (*.cbs);;All files (*)"),
         QStringLiteral("txt")});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo file(path);
    // The directory keeps a trailing "/" so that ScriptChosen can join it to the name directly:
    // "/data/" and "run.pes" give "/data/run.pes".
    const script::RecentScript chosen{file.fileName().toStdString(),
                                      file.absolutePath().toStdString() + "/"};
    recent_.Choose(chosen);
    ScriptChosen(chosen, true);
}

void CScript::ScriptChosen(const script::RecentScript& script, bool emptyResults) {
    scriptPath_ = script.directory + script.name;
    workingDirectory_ = script.directory;
    scriptName_->setText(ToQt(script.name));
    hasScript_ = true;
    // emptyResults is true from Select Script and false from the recent menu.
    Session().ScriptChosen(emptyResults);
    // A forced redraw: the user sees the emptied list at once.
    SyncResults();
}

void CScript::OnRecentMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("recentMenu"));
    for (const auto& [id, text] : recent_.MenuItems()) {
        if (id == script::RecentScripts::kClearMenuId) {
            // The separator shows only when entries stand above it. The clear item always shows
            // but is disabled on an empty list.
            if (recent_.count() > 0) {
                menu.addSeparator();
            }
            QAction* clear = menu.addAction(ToQt(text));
            clear->setData(id);
            clear->setEnabled(recent_.count() > 0);
        } else {
            // No mnemonics: names with "&" show as written.
            QString label = ToQt(text);
            label.replace(QLatin1Char('&'), QStringLiteral("&&"));
            menu.addAction(label)->setData(id);
        }
    }
    // exec blocks until the menu closes, then returns the chosen action, or null when the menu is
    // dismissed. The menu opens at the top right corner of the ">" button.
    const QAction* chosen = menu.exec(recentButton_->mapToGlobal(recentButton_->rect().topRight()));
    if (chosen == nullptr) {
        return;
    }
    const int id = chosen->data().toInt();
    if (id == script::RecentScripts::kClearMenuId) {
        OnClearRecent();
    } else {
        // The subtraction turns a menu id into a list index: kFirstMenuId + 2 gives entry 2.
        OnTakeRecent(static_cast<std::size_t>(id - script::RecentScripts::kFirstMenuId));
    }
}

void CScript::OnClearRecent() {
    recent_.Clear();
}

void CScript::OnTakeRecent(std::size_t n) {
    // An index past the list's end is ignored.
    if (n >= recent_.count()) {
        return;
    }
    recent_.Take(n);
    ScriptChosen(recent_.Entry(n), false);
}

void CScript::OnRunOrAbort() {
    // The button toggles. While running it aborts; with a chosen script it runs; with neither it
    // does nothing. SyncResults then updates the label.
    if (Session().controls().running) {
        Session().Abort();
    } else if (hasScript_) {
        Session().Run(scriptPath_, workingDirectory_);
    }
    SyncResults();
}

void CScript::OnClearResults() {
    Session().ClearResults();
    SyncResults();
}

void CScript::OnSaveResults() {
    const QString path = ChooseFileToSave({this,
                                           QStringLiteral("Save Script Results"),
                                           {},
                                           QStringLiteral("Text Files (*.txt);;All files (*)"),
                                           QStringLiteral("txt")});
    if (path.isEmpty()) {
        return;
    }
    // Written from the session's lines: the bytes the script produced, not their display.
    QFile file(path);
    // saved follows the whole write. A line counts only if all its bytes and the newline are
    // written, and the loop stops at the first failure. Text mode turns "\n" into the platform's
    // line end.
    bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    for (const std::string& line : Session().results().lines()) {
        if (!saved) {
            break;
        }
        saved = file.write(line.data(), static_cast<qint64>(line.size())) ==
                    static_cast<qint64>(line.size()) &&
                file.write("\n", 1) == 1;
    }
    if (saved) {
        // Closing flushes buffered data, so a failure there also counts as an unsaved file.
        file.close();
        saved = file.error() == QFileDevice::NoError;
    }
    if (!saved) {
        ShowErrorMessage(this, QStringLiteral("Error - Unable to save results"));
    }
}

void CScript::OnSeeTrace() {
    // The viewer is modal and lives on the stack, so it is destroyed when exec returns.
    CMTrace trace(*Sheet(), this);
    trace.exec();
}

void CScript::OnPlot() {
    QString path;
    // session_ is read directly rather than through Session(), so Plot never creates a session.
    // Without one there are no stored files, and the file dialog opens at once.
    const std::vector<std::string> stored =
        session_ ? session_->StoredFiles() : std::vector<std::string>{};
    if (!stored.empty()) {
        QMenu menu(this);
        for (const std::string& file : stored) {
            QString label = ToQt(file);
            label.replace(QLatin1Char('&'), QStringLiteral("&&"));
            menu.addAction(label)->setData(ToQt(file));
        }
        menu.addSeparator();
        // Its data is empty: the file dialog follows.
        menu.addAction(QStringLiteral("Other File..."));
        const QAction* chosen =
            menu.exec(plotButton_->mapToGlobal(plotButton_->rect().bottomLeft()));
        if (chosen == nullptr) {
            return;
        }
        // The "Other File..." item has no data, so the path stays empty and the file dialog
        // follows below.
        path = chosen->data().toString();
    }
    if (path.isEmpty()) {
        path = ChooseFileToOpen({this,
                                 QStringLiteral("Plot Data File"),
                                 ToQt(workingDirectory_),
                                 QStringLiteral("Data files (*.wav *.bin *.txt);;All files (*)"),
                                 {}});
    }
    if (!path.isEmpty()) {
        Plot(path);
    }
}

void CScript::Plot(const QString& path) {
    // The viewer is not modal and is owned by this page as its Qt parent. It is shown before the
    // file opens, so the window appears first.
    auto* viewer = new CDataViewer(this);
    viewer->setObjectName(QStringLiteral("dataViewer"));
    viewer->show();
    viewer->OpenFile(path);
}

void CScript::OnMultiplex() {
    // A failed switch counts as a fatal communication error.
    if (!Sheet()->Board().SetHeaderMultiplex(multiplexBox_->isChecked() ? 1 : 0)) {
        ShowFatalError(this, QString::fromLatin1(kCommunicationError));
    }
}

void CScript::UpdateControls() {
    const script::PageControls controls = session_ ? session_->controls() : script::PageControls{};
    const bool running = controls.running;
    selectButton_->setEnabled(!running);
    recentButton_->setEnabled(!running);
    multiplexBox_->setEnabled(!running);
    // Three labels: Abort while running, Run once a script is chosen, and Run Script before that.
    runButton_->setText(running      ? QStringLiteral("Abort")
                        : hasScript_ ? QStringLiteral("Run")
                                     : QStringLiteral("Run Script"));
    runButton_->setEnabled(running || hasScript_);
    clearButton_->setEnabled(!running && controls.resultsEnabled);
    saveButton_->setEnabled(!running && controls.resultsEnabled);
    traceButton_->setEnabled(!running && controls.seeTraceEnabled);
    plotButton_->setEnabled(!running);
    // sheetLocked_ holds the state last reported, so the sheet is locked or unlocked, and the run
    // noted, only when running changes, not on every refresh. At the start the note carries the
    // script's file name. At the end it carries the last result line, or the file name when there
    // are no results.
    if (running != sheetLocked_ && Sheet() != nullptr) {
        sheetLocked_ = running;
        Sheet()->EnableOutsideScriptPage(!running);
        // The run's own accesses are the board's trace; the bus log gets one line each way.
        const auto& lines = Session().results().lines();
        Sheet()->NoteScriptRun(running, running || lines.empty()
                                            ? QFileInfo(ToQt(scriptPath_)).fileName().toStdString()
                                            : lines.back());
    }
}

void CScript::SyncResults() {
    // Stops any pending delayed redraw and restarts the clock that Refresh measures from.
    syncTimer_.stop();
    lastSync_.start();
    UpdateControls();
    // An empty list for rows_ to follow before any session exists.
    static const script::ResultsList kNoResults;
    rows_.Follow(session_ ? session_->results() : kNoResults);
    // The last row is made current and scrolled into view, so the newest output stays visible.
    if (rows_.rowCount() > 0) {
        const QModelIndex last = rows_.index(rows_.rowCount() - 1);
        results_->setCurrentIndex(last);
        results_->scrollTo(last);
    }
}

bool CScript::ShowScriptMessage(const std::string& text) {
    // OK lets the script go on. Cancel, or any other way of closing the box, returns false.
    return ShowMessage({this, QMessageBox::Information, QString::fromLatin1(kScriptPaused),
                        ToQt(text), QMessageBox::Ok | QMessageBox::Cancel}) == QMessageBox::Ok;
}

script::YesNoAnswer CScript::AskYesNo(const std::string& question) {
    // Once the program's end is requested, no dialog opens, and the script is answered with Abort.
    if (ProgramEndRequested()) {
        return script::YesNoAnswer::Abort;
    }
    CDialog_YesNo dialog(this);
    dialog.caption = QString::fromLatin1(kScriptPaused);
    dialog.SetQuestion(ToQt(question));
    dialog.exec();
    switch (dialog.result) {
    case CDialog_YesNo::kYes:
        return script::YesNoAnswer::Yes;
    case CDialog_YesNo::kNo:
        return script::YesNoAnswer::No;
    // Any other result, such as a dialog closed without an answer, aborts.
    default:
        return script::YesNoAnswer::Abort;
    }
}

std::optional<std::string> CScript::AskEntry(const std::string& prompt, const std::string& text) {
    if (ProgramEndRequested()) {
        return std::nullopt;
    }
    CDialog_Entry dialog(this);
    dialog.caption = QString::fromLatin1(kScriptPaused);
    dialog.SetPrompt(ToQt(prompt));
    dialog.SetValueText(ToQt(text));
    // A cancelled entry returns nothing, the same as a requested program end.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ValueText().toStdString();
}

void CScript::ShowError(const std::string& text) {
    ShowErrorMessage(this, ToQt(text));
}

void CScript::CommunicationFailure() {
    ShowFatalError(this, QString::fromLatin1(kCommunicationError));
}

bool CScript::Closing() const {
    return ProgramEndRequested();
}

void CScript::Refresh() {
    UpdateControls();
    // A script printing fast would redraw the list for every line; at most one redraw per
    // kSyncMs keeps the window responsive.
    if (!lastSync_.isValid() || lastSync_.elapsed() >= kSyncMs) {
        SyncResults();
    } else if (!syncTimer_.isActive()) {
        syncTimer_.start(kSyncMs - static_cast<int>(lastSync_.elapsed()));
    }
}

} // namespace lk
