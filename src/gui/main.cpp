// The LS5520KT kit software. Text on the command line has no effect: not even Qt's own
// options are read from it (the QT_* environment variables still apply).
#include "gui/CLS3100App.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    char programName[] = "ls5520kt";
    char* arguments[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral("LS5520KT"));
    return lk::CLS3100App().Run();
}
