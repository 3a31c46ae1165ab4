// The LS5520KT kit software. `--plot FILE` opens only the data viewer on that file; any other
// text on the command line has no effect: not even Qt's own options are read from it (the
// QT_* environment variables still apply).
#include "gui/CDataViewer.h"
#include "gui/CLS3100App.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The file after `--plot`; none without the option. A missing name ends the program.
std::optional<std::string> PlotArgument(int argc, char* argv[], bool& missing) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plot") == 0) {
            if (i + 1 >= argc) {
                missing = true;
                return std::nullopt;
            }
            return std::string(argv[i + 1]);
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    bool missing = false;
    const auto plotFile = PlotArgument(argc, argv, missing);
    if (missing) {
        std::fprintf(stderr, "ls5520kt: --plot needs the name of a data file\n");
        return 2;
    }
    char programName[] = "ls5520kt";
    char* arguments[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral("LS5520KT"));
    if (plotFile) {
        auto* viewer = new lk::CDataViewer; // deletes itself when closed
        viewer->show();
        viewer->OpenFile(QString::fromStdString(*plotFile));
        return QApplication::exec();
    }
    return lk::CLS3100App().Run();
}
