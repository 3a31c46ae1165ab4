#include "gui/ProgramEnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace lk {

namespace {
std::atomic<bool> g_endRequested{false};
}

void RequestProgramEnd() {
    g_endRequested = true;
    // Queued, so the handler that asks runs on to its end first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool ProgramEndRequested() {
    return g_endRequested;
}

void ClearProgramEndRequest() {
    g_endRequested = false;
}

} // namespace lk
