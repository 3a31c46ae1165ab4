// The LS5520KT kit software. It takes no arguments of its own: text on the command line has
// no effect beyond what Qt itself reads from it.
#include "gui/CLS3100App.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LS5520KT"));
    return lk::CLS3100App().Run();
}
