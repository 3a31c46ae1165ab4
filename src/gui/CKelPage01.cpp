/*
 * Builds the Q-Wire control page: a write group, a read group, the target header choice and two
 * reset buttons. Write and read build a QWireRegisterAccess on the sheet's board and pass it the
 * edit texts, the width radio and the header radio. A Refused result shows the access's own
 * message, and CommunicationFailed shows a fatal error. The header radios and the sheet's selected
 * header are kept in step. The resets use the sheet's header and, when they succeed, ask the sheet
 * to reset its register pages.
 */
#include "gui/CKelPage01.h"

#include "gui/CLS3100Sheet.h"
#include "gui/MessageBoxes.h"
#include "gui/SheetRules.h"
#include "gui/UpperCaseEdit.h"
#include "kit/QWireRegisterAccess.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lk {

namespace {

// Creates any widget with the given constructor arguments and gives it an object name.
template <typename Widget, typename... Args> Widget* Named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Upper-case edit limited to maxLength characters: 2 for the address fields, 4 for the data
// fields.
QLineEdit* RegisterEdit(const char* name, int maxLength) {
    auto* edit = Named<QLineEdit>(name);
    MakeUpperCaseEdit(edit, maxLength);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(70);
    return edit;
}

// One register access group: width radios, address and data fields, and its button.
QGroupBox* AccessGroup(const QString& title, QRadioButton* bits8, QRadioButton* bits16,
                       QLineEdit* address, QLineEdit* data, QPushButton* button) {
    auto* group = new QGroupBox(title);
    auto* layout = new QGridLayout(group);
    layout->addWidget(bits8, 0, 0);
    layout->addWidget(bits16, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Register Address")), 0, 1, Qt::AlignHCenter);
    layout->addWidget(address, 1, 1, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Register Data")), 0, 2, Qt::AlignHCenter);
    layout->addWidget(data, 1, 2, Qt::AlignHCenter);
    // The group's button spans the address and data columns on the row below them.
    layout->addWidget(button, 2, 1, 1, 2, Qt::AlignHCenter);
    layout->setHorizontalSpacing(18);
    return group;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Only the 8-bit radio is checked here; when it is off, the width is 16-bit.
RegisterWidth WidthOf(const QRadioButton* bits8) {
    return bits8->isChecked() ? RegisterWidth::Bits8 : RegisterWidth::Bits16;
}

} // namespace

CKelPage01::CKelPage01(QWidget* parent)
    : CSheetPage(QStringLiteral("Q-Wire Control"), parent),
      write8_(Named<QRadioButton>("write8Bit", QStringLiteral("8-bit"))),
      write16_(Named<QRadioButton>("write16Bit", QStringLiteral("16-bit"))),
      writeAddress_(RegisterEdit("writeAddress", 2)), writeData_(RegisterEdit("writeData", 4)),
      read8_(Named<QRadioButton>("read8Bit", QStringLiteral("8-bit"))),
      read16_(Named<QRadioButton>("read16Bit", QStringLiteral("16-bit"))),
      readAddress_(RegisterEdit("readAddress", 2)), readData_(RegisterEdit("readData", 4)),
      header1_(Named<QRadioButton>("header1", QStringLiteral("Q-WIRE Header 1"))),
      header2_(Named<QRadioButton>("header2", QStringLiteral("Q-WIRE Header 2"))) {
    // Read data is display-only and is filled by OnRead on success.
    readData_->setReadOnly(true);
    // Starts at 8-bit for both groups and at header 1.
    write8_->setChecked(true);
    read8_->setChecked(true);
    header1_->setChecked(true);

    auto* write = Named<QPushButton>("writeButton", QStringLiteral("Write"));
    auto* read = Named<QPushButton>("readButton", QStringLiteral("Read"));
    auto* generalReset = Named<QPushButton>("generalResetButton", QStringLiteral("Gen. Reset"));
    auto* hardwareReset = Named<QPushButton>("hardwareResetButton", QStringLiteral("HW Reset"));

    auto* target = new QGroupBox(QStringLiteral("Select Target Board"));
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->addWidget(header1_);
    targetLayout->addWidget(header2_);
    targetLayout->addStretch();

    auto* reset = new QGroupBox(QStringLiteral("Reset Device"));
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(generalReset);
    resetLayout->addWidget(hardwareReset);
    resetLayout->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(AccessGroup(QStringLiteral("Write a Register"), write8_, write16_,
                                  writeAddress_, writeData_, write),
                      0, 0);
    layout->addWidget(AccessGroup(QStringLiteral("Read a Register"), read8_, read16_, readAddress_,
                                  readData_, read),
                      1, 0);
    layout->addWidget(target, 0, 1);
    layout->addWidget(reset, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setSpacing(14);

    // Enter runs the button of the group being edited; no button is a default button.
    for (QPushButton* button : {write, read, generalReset, hardwareReset}) {
        button->setAutoDefault(false);
    }
    // Enter in either write field writes and Enter in the read address reads; readData_ is
    // read-only, so it gets no hook.
    connect(writeAddress_, &QLineEdit::returnPressed, this, &CKelPage01::OnWrite);
    connect(writeData_, &QLineEdit::returnPressed, this, &CKelPage01::OnWrite);
    connect(readAddress_, &QLineEdit::returnPressed, this, &CKelPage01::OnRead);
    connect(write, &QPushButton::clicked, this, &CKelPage01::OnWrite);
    connect(read, &QPushButton::clicked, this, &CKelPage01::OnRead);
    // clicked fires only for the user's clicks, so a programmatic setChecked in SelectHeader does
    // not call back here; SelectHeader tells the sheet itself.
    connect(header1_, &QRadioButton::clicked, this, [this] { Sheet()->SetSelectedHeader(1); });
    connect(header2_, &QRadioButton::clicked, this, [this] { Sheet()->SetSelectedHeader(2); });
    connect(generalReset, &QPushButton::clicked, this, &CKelPage01::OnGeneralReset);
    connect(hardwareReset, &QPushButton::clicked, this, &CKelPage01::OnHardwareReset);
}

void CKelPage01::SelectHeader(std::uint8_t header) {
    (header == 2 ? header2_ : header1_)->setChecked(true);
    Sheet()->SetSelectedHeader(header == 2 ? 2 : 1);
}

std::uint8_t CKelPage01::HeaderFromRadios() const {
    // Exactly one of the two radios is checked, so not header 1 means header 2.
    return header1_->isChecked() ? 1 : 2;
}

void CKelPage01::OnWrite() {
    // A new access object on the sheet's board for each action; nothing is kept between calls.
    QWireRegisterAccess access(Sheet()->Board());
    const AccessResult result =
        access.Write(Text(writeAddress_), Text(writeData_), WidthOf(write8_), HeaderFromRadios());
    // On success nothing is shown; a refusal shows the access's own reason, and a communication
    // failure shows the fatal error.
    if (result.outcome == AccessOutcome::Refused) {
        ShowErrorMessage(this, QString::fromStdString(result.message));
    } else if (result.outcome == AccessOutcome::CommunicationFailed) {
        ShowFatalError(this, kCommunicationError);
    }
}

void CKelPage01::OnRead() {
    QWireRegisterAccess access(Sheet()->Board());
    std::string value;
    const AccessResult result =
        access.Read(Text(readAddress_), WidthOf(read8_), HeaderFromRadios(), value);
    if (result.outcome == AccessOutcome::Refused) {
        ShowErrorMessage(this, QString::fromStdString(result.message));
    } else if (result.outcome == AccessOutcome::CommunicationFailed) {
        ShowFatalError(this, kCommunicationError);
    } else {
        readData_->setText(QString::fromStdString(value));
    }
}

void CKelPage01::OnGeneralReset() {
    // Resets take the sheet's selected header, which the radio handlers and SelectHeader keep
    // equal to the radios.
    AfterReset(QWireRegisterAccess(Sheet()->Board()).GeneralReset(Sheet()->SelectedHeader()));
}

void CKelPage01::OnHardwareReset() {
    AfterReset(QWireRegisterAccess(Sheet()->Board()).HardwareReset(Sheet()->SelectedHeader()));
}

void CKelPage01::AfterReset(bool succeeded) {
    // After a successful reset the sheet resets its register pages; a failed one is a fatal
    // communication error.
    if (succeeded) {
        Sheet()->ResetRegisterPages();
    } else {
        ShowFatalError(this, kCommunicationError);
    }
}

} // namespace lk
