// The script page "Script Handler", the last page of the sheet: choose a script (Select Script
// or the ">" menu of recent scripts), run and abort it on the board, watch and save its
// results, open the trace viewer and switch the Q-Wire port multiplexing. The run logic lives
// in ScriptSession; this class binds the controls to it and shows what a running script asks.
#pragma once

#include "gui/GuiCallQueue.h"
#include "gui/ResultsModel.h"
#include "gui/ScriptSettings.h"
#include "gui/SheetPage.h"
#include "script/RecentScripts.h"
#include "script/ScriptSession.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace lk {

class CScript : public CSheetPage, private script::ScriptView {
    Q_OBJECT
public:
    explicit CScript(QWidget* parent);
    ~CScript() override;

    const script::RecentScripts& RecentList() const { return recent_; }
    // The rows the results list shows (it follows the session at most kSyncMs late).
    const QStringList& ResultRows() const;

    // Opens a data viewer window on the file.
    void Plot(const QString& path);

    // How often a script printing fast redraws the results list.
    static constexpr int kSyncMs = 20;

private:
    script::ScriptSession& Session();
    void LoadSettings();

    void OnSelectScript();
    void OnRecentMenu();
    void OnClearRecent();
    void OnTakeRecent(std::size_t n);
    void OnRunOrAbort();
    void OnClearResults();
    void OnSaveResults();
    void OnSeeTrace();
    // Plot: the data files the last run stored, or any file chosen.
    void OnPlot();
    void OnMultiplex();
    void ScriptChosen(const script::RecentScript& script, bool emptyResults);

    void UpdateControls();
    void SyncResults();

    // ScriptView, on behalf of the running script.
    bool ShowScriptMessage(const std::string& text) override;
    script::YesNoAnswer AskYesNo(const std::string& question) override;
    std::optional<std::string> AskEntry(const std::string& prompt,
                                        const std::string& text) override;
    void ShowError(const std::string& text) override;
    void CommunicationFailure() override;
    void Refresh() override;
    bool Closing() const override;

    ScriptSettings settings_;
    script::RecentScripts recent_{settings_};
    // Declared before the session: the run thread posts into it until the session is gone.
    GuiCallQueue calls_;
    std::unique_ptr<script::ScriptSession> session_;
    std::string scriptPath_;
    std::string workingDirectory_;
    bool hasScript_ = false;
    bool sheetLocked_ = false;

    QPushButton* selectButton_;
    QPushButton* recentButton_;
    QLineEdit* scriptName_;
    QPushButton* runButton_;
    QPushButton* clearButton_;
    QPushButton* saveButton_;
    QPushButton* traceButton_;
    QPushButton* plotButton_;
    ResultsModel rows_;
    QListView* results_;
    QCheckBox* multiplexBox_;

    QElapsedTimer lastSync_;
    QTimer syncTimer_;
};

} // namespace lk
