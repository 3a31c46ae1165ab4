/*
 * The Options dialog keeps its chosen values in the public members selectorIndex and nameText
 * between showings. showEvent copies those members into the controls whenever the program shows
 * the dialog, then puts the board's current name in the name field once a sheet is set. OK and Set
 * Name both copy the controls back through TakeControls before they act on the sheet. Both use
 * sheet_ without a null check, so SetSheet must come first. Cancel rejects without copying, so the
 * stored values stay as they were.
 */
#include "gui/COptions.h"

#include "gui/CLS3100Sheet.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/UpperCaseEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace lk {

COptions::COptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      selector_(new QComboBox), nameEdit_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Options"));
    selector_->setObjectName(QStringLiteral("clockSelector"));
    // The combo's rows follow kQWireClocks in order, so a row index doubles as the clock index
    // that OK passes to the sheet.
    for (const QWireClock& clock : kQWireClocks) {
        selector_->addItem(QString::fromLatin1(clock.optionsText));
    }
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    MakeUpperCaseEdit(nameEdit_, static_cast<int>(kBoardNameLength), true);

    auto* setName = new QPushButton(QStringLiteral("Set Name"));
    setName->setObjectName(QStringLiteral("setNameButton"));
    setName->setAutoDefault(false);
    // Only OK is the default button, so Enter presses OK and never Set Name or Cancel.
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Q-WIRE Frequency")), 0, 0);
    fields->addWidget(selector_, 0, 1);
    // The empty row 1 leaves a gap of at least 24 pixels between the clock and the name.
    fields->setRowMinimumHeight(1, 24);
    fields->addWidget(new QLabel(QStringLiteral("LK3100 Name:")), 2, 0);
    fields->addWidget(nameEdit_, 2, 1);
    fields->addWidget(setName, 2, 2);
    // The stretching empty column 3 takes any extra width, so the fields keep their natural size
    // when the dialog widens.
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &COptions::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setName, &QPushButton::clicked, this, &COptions::OnSetName);
}

void COptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing. Only a
    // show the program requests refills the fields, so edits in progress survive.
    if (event->spontaneous()) {
        return;
    }
    selector_->setCurrentIndex(selectorIndex);
    nameEdit_->setText(nameText);
    // The board's name overrides nameText, so the stored text only shows while no sheet is set.
    if (sheet_ != nullptr) {
        nameEdit_->setText(QString::fromLatin1(sheet_->Board().BoardName()));
    }
}

void COptions::TakeControls() {
    selectorIndex = selector_->currentIndex();
    nameText = nameEdit_->text();
}

void COptions::OnOk() {
    TakeControls();
    sheet_->SelectQWireClock(selectorIndex);
    accept();
}

void COptions::OnSetName() {
    TakeControls();
    // The edit admits at most eight printable ASCII characters. A user area without room for
    // a name is passed over in silence, as the board keeps its old name. One whose place in
    // the EEPROM cannot be told for sure is not written either, but the user is told why.
    const KitOutcome written = sheet_->Kit().WriteBoardName(nameText.toLatin1().toStdString());
    if (written.failure == KitFailure::NameNotWritten) {
        ShowFatalError(this, QStringLiteral("Error - Writting FTDIs EEPROM"),
                       CauseDetails(written));
    } else if (written.failure == KitFailure::UserAreaUnknown) {
        ShowErrorMessage(this, QStringLiteral("Error - Cannot find the board name in FTDIs EEPROM"),
                         CauseDetails(written));
    }
    // The title is set again after every outcome, the failures reported above included.
    sheet_->SetSheetTitle(1);
}

} // namespace lk
