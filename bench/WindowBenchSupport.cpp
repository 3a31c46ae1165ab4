/*
 * PrepareProgram points the settings and the simulated kit at their values, RunProgram starts the
 * sheet from inside the application's event loop, and StandIns swaps in the message box and file
 * dialog hooks for as long as it lives.
 */
#include "WindowBenchSupport.h"

#include "gui/CLS3100Sheet.h"
#include "gui/ProgramEnd.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

namespace lk::bench {

QApplication& OffscreenApplication() {
    // The count, name and argument array are static because QApplication keeps references to argc
    // and argv for its whole life.
    static int argc = 1;
    static char name[] = "ls5520kt_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

void PrepareProgram(const QTemporaryDir& folder, const char* kitOptions) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings(QStringLiteral("Tarvo"), QStringLiteral("LS3100"))
        .setValue(QStringLiteral("IntroDialog/Value"), 1);
    setenv("LK3100_DRIVER", "sim", 1);
    setenv("LK3100_SIM", kitOptions, 1);
    setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
}

void RunProgram(CLS3100Sheet& sheet) {
    ClearProgramEndRequest();
    // A zero timer defers exec until the application's loop is running; when the sheet's own loop
    // returns, the lambda leaves the application's loop too.
    QTimer::singleShot(0, &sheet, [&sheet] {
        sheet.exec();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

QMessageBox::StandardButton OkBoxes::Show(const MessageRequest& request) {
    shown.push_back(request.text.toStdString());
    return QMessageBox::Ok;
}

StandIns::StandIns(MessageBoxes& boxes, FileDialogs& dialogs) {
    SetMessageBoxes(&boxes);
    SetFileDialogs(&dialogs);
}

StandIns::~StandIns() {
    SetMessageBoxes(nullptr);
    SetFileDialogs(nullptr);
}

} // namespace lk::bench
