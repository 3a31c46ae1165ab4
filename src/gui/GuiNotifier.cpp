/*
 * Bridges the board layer's notifications to the GUI: a stop message becomes a modal box on the
 * GUI thread while the calling thread waits for it to close.
 */
#include "gui/GuiNotifier.h"

#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"

#include <QCoreApplication>
#include <QThread>

namespace lk {

void RunOnGuiThread(const std::function<void()>& work) {
    QCoreApplication* application = QCoreApplication::instance();
    // On the GUI thread the work runs directly, because a blocking queued call to its own thread
    // would wait forever.
    if (QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

void GuiNotifier::ShowStopMessage(std::string_view caption, std::string_view text) {
    const QString captionText = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    const QString messageText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Capturing by reference holds because the caller blocks until the box is closed.
    RunOnGuiThread([&] {
        ShowMessage({nullptr, QMessageBox::Critical, captionText, messageText, QMessageBox::Ok});
    });
}

void GuiNotifier::RequestProgramEnd() {
    lk::RequestProgramEnd();
}

} // namespace lk
