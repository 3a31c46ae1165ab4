/*
 * The reset prompt is a parentless, application-modal dialog with one Abort button, and it is
 * centred on its screen each time it is shown.
 */
#include "gui/CPressReset.h"

#include "gui/ProgramEnd.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lk {

CPressReset::CPressReset()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Hardware Reset"));
    // The main sheet runs modally; the prompt must stay reachable above it.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please press and release Reset button SW1")));
    auto* abort = new QPushButton(QStringLiteral("Abort"));
    abort->setObjectName(QStringLiteral("abortButton"));
    abort->setAutoDefault(false);
    layout->addWidget(abort, 0, Qt::AlignHCenter);
    // Abort does not close the dialog. It only asks the program to end.
    connect(abort, &QPushButton::clicked, this, [] { RequestProgramEnd(); });
}

void CPressReset::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        // Subtracting the dialog's own centre from the centre of the screen's usable area puts the
        // two centres together.
        move(screen->availableGeometry().center() - rect().center());
    }
}

} // namespace lk
