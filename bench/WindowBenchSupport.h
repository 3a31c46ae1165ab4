// Shared by the benchmark programs that run the whole window offscreen on the simulated kit, as
// a user would drive it: the application, settings of their own, and stand-ins for the message
// boxes and file dialogs.
#pragma once

#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"

#include <QString>
#include <string>
#include <vector>

class QApplication;
class QTemporaryDir;

namespace lk {
class CLS3100Sheet;
}

namespace lk::bench {

// The Qt application, offscreen unless a platform is set; made on first use.
QApplication& OffscreenApplication();

// The program's settings in folder, with the one-time introduction already seen, and the
// simulated kit with the given options (LK3100_SIM) to run on.
void PrepareProgram(const QTemporaryDir& folder, const char* kitOptions);

// Runs the sheet modally, as the program does, until the program's end is requested.
void RunProgram(CLS3100Sheet& sheet);

// Answers every message box with OK and keeps its text.
class OkBoxes : public MessageBoxes {
public:
    QMessageBox::StandardButton Show(const MessageRequest& request) override;
    std::vector<std::string> shown;
};

// Every open dialog chooses one file, every save dialog another (empty: cancelled).
class ChosenFiles : public FileDialogs {
public:
    ChosenFiles(QString toOpen, QString toSave)
        : toOpen_(std::move(toOpen)), toSave_(std::move(toSave)) {}
    QString OpenFile(const FileDialogRequest&) override { return toOpen_; }
    QString SaveFile(const FileDialogRequest&) override { return toSave_; }

private:
    QString toOpen_;
    QString toSave_;
};

// Puts the stand-ins in place for its lifetime.
class StandIns {
public:
    StandIns(MessageBoxes& boxes, FileDialogs& dialogs);
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;
};

} // namespace lk::bench
