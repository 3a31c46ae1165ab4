/*
 * Builds the start-up message: a label naming the default Q-WIRE clock from kQWireClocks, a "do
 * not show again" box and OK. checkState follows the box as the user clicks it. The sheet reads it
 * after exec to decide whether the message is shown again.
 */
#include "gui/CIntroDlg.h"

#include "gui/SheetRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lk {

CIntroDlg::CIntroDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("LS3100 Message"));
    auto* layout = new QVBoxLayout(this);
    // Wider side margins give the short message some room.
    layout->setContentsMargins(28, 24, 28, 16);
    // The clock the start-up sets, not the one the selector once showed.
    layout->addWidget(
        new QLabel(QStringLiteral("Q-WIRE Frequency set to %1 by default")
                       .arg(QString::fromLatin1(kQWireClocks[kStartupClockIndex].sheetText))));
    auto* doNotShow = new QCheckBox(QStringLiteral("Do not show this message again"));
    doNotShow->setObjectName(QStringLiteral("doNotShowAgain"));
    layout->addWidget(doNotShow);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // clicked fires only for the user's own clicks; checkState starts at 0, matching the box,
    // which starts unticked.
    connect(doNotShow, &QCheckBox::clicked, this,
            [this](bool checked) { checkState = checked ? 1 : 0; });
    // OK only accepts; the box's state is already in checkState.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lk
