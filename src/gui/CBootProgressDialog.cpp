/*
 * Shows the boot progress as a 0..100 bar. Open, SetPosition and Close go through RunOnGuiThread
 * so the download's worker thread can call them, while Position reads the bar directly.
 */
#include "gui/CBootProgressDialog.h"

#include "gui/GuiNotifier.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace lk {

// CustomizeWindowHint with only a title hint gives a title bar with no close or other buttons.
CBootProgressDialog::CBootProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar) {
    setWindowTitle(QStringLiteral("LK3100 initialization..."));
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 100);
    bar_->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
}

void CBootProgressDialog::Open() {
    RunOnGuiThread([this] {
        bar_->setValue(0);
        show();
    });
}

void CBootProgressDialog::SetPosition(int position) {
    RunOnGuiThread([this, position] { bar_->setValue(position); });
}

void CBootProgressDialog::Close() {
    RunOnGuiThread([this] { hide(); });
}

int CBootProgressDialog::Position() const {
    return bar_->value();
}

} // namespace lk
