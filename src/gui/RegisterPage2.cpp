/*
 * Builds page 2 from three parts. The first is a PLL group: frequency edits, the computed M and R
 * dividers, and the PLL check boxes. The second is a VCO Control RegisterFieldGroup. The third is
 * the read-only block, with Read Reg and Compare. Everything shown lives in a RegisterPage2State:
 * user actions change state_, and ShowState copies the whole state back into the widgets. Writes
 * go through the base class's Send and Transfer, and their success calls Written to clear
 * Compare's marks. CompareWithDevice reads the device, gets the differences from the settings
 * code, and hands them to every shown register page of either kind.
 */
#include "gui/RegisterPage2.h"

#include "gui/CLS3100Sheet.h"
#include "gui/DifferenceMark.h"
#include "gui/MessageBoxes.h"
#include "gui/RegisterFieldGroup.h"
#include "gui/RegisterPage1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <map>

namespace lk {

namespace {

// Fixed widths in pixels. The LD Synth edit takes half of kNumberWidth.
constexpr int kNumberWidth = 70;
constexpr int kReadOnlyWidth = 64;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The length is passed explicitly, so the string_view needs no terminating null.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Read-only edits show values that are computed or read back. The user types only into the three
// frequency edits.
QLineEdit* NumberEdit(const char* name, bool readOnly) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kNumberWidth);
    edit->setReadOnly(readOnly);
    return edit;
}

QCheckBox* NamedCheck(const char* name, const QString& text) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QPushButton* NamedButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // The button is not made a default button, so Enter pressed in an edit does not click it when
    // the page sits in a dialog.
    button->setAutoDefault(false);
    return button;
}

// Beside a divider the device does not hold yet. It keeps its room while hidden, so the
// fields never move as it comes and goes.
QLabel* NotWrittenMark(const char* name) {
    auto* mark = new QLabel(QStringLiteral("not written"));
    mark->setObjectName(QString::fromLatin1(name));
    mark->setToolTip(QStringLiteral("The device does not hold this divider yet: "
                                    "Write PLL Div Reg writes it"));
    mark->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    QSizePolicy policy = mark->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(policy);
    return mark;
}

// QLineEdit::setText moves the cursor to the end and drops the selection. Skipping unchanged texts
// keeps the user's cursor in place during refreshes.
void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
    const QString shown = Text(text);
    if (edit->text() != shown) {
        edit->setText(shown);
    }
}

} // namespace

QString ReadOnlyFieldName(device::ReadOnlyField field) {
    // For example, a field whose enum value is 3 gets the name "readOnly3".
    return QStringLiteral("readOnly%1").arg(static_cast<int>(field));
}

CRegisterPage2::CRegisterPage2(device::PageForm form, QWidget* parent)
    : CRegisterPage(QStringLiteral("Reg 2"), parent), form_(form),
      // The controls exist from construction on, so the read-only block shows zeros at once.
      state_(device::PowerOnPage2(true)) {
    vco_ = new RegisterFieldGroup(device::VcoControlRegister());
    connect(vco_, &RegisterFieldGroup::FieldChanged, this, [this](std::size_t field, int value) {
        // The value is stored by field index after ClampToControl. No ShowState follows, because
        // the control already shows what the user chose.
        state_.vco[field] =
            device::ClampToControl(device::VcoControlRegister().fields[field], value);
        if (autoWrite != 0) {
            WriteVcoControl();
        }
    });
    // The Write button writes whether or not Auto Write is on.
    connect(vco_, &RegisterFieldGroup::WriteClicked, this, [this] { WriteVcoControl(); });

    auto* layout = new QGridLayout(this);
    // The PLL group sits above VCO Control in column 0, and the read-only block spans both rows in
    // column 1. Column 0 takes the spare width.
    layout->addWidget(BuildPllGroup(), 0, 0);
    layout->addWidget(vco_, 1, 0);
    layout->addWidget(BuildReadOnlyGroup(), 0, 1, 2, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    // ShowState touches every control, including vco_ and readOnly_, so it runs only after both
    // groups are built.
    ShowState();
}

QGroupBox* CRegisterPage2::BuildPllGroup() {
    required_ = NumberEdit("requiredFrequency", false);
    comparison_ = NumberEdit("comparisonFrequency", false);
    reference_ = NumberEdit("referenceFrequency", false);
    // M and R are read-only: only Calculate or a read-back fills them.
    m_ = NumberEdit("mDivider", true);
    r_ = NumberEdit("rDivider", true);
    actual_ = new QLabel;
    actual_->setObjectName(QStringLiteral("actualFrequency"));
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("frequencyError"));
    mNotWritten_ = NotWrittenMark("mNotWritten");
    rNotWritten_ = NotWrittenMark("rNotWritten");
    // Wide enough for any value, so the M and R fields never move as the texts change.
    const QFontMetrics metrics(actual_->font());
    actual_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-0000.000000 MHz")));
    error_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-000000000000 Hz")));
    // A frequency is a decimal number with '.' as its point; nothing else can be typed.
    for (QLineEdit* edit : {required_, comparison_, reference_}) {
        // For example, "12.5", ".5", "12." and an empty text pass, while "1,5" or "1e3" cannot be
        // typed.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edit));
    }
    chargePump_ = NamedCheck("chargePumpBox", QStringLiteral("Charge Pump E/D"));
    pll_ = NamedCheck("pllBox", QStringLiteral("PLL E/D"));
    ldSynth_ = NumberEdit("ldSynth", true);
    ldSynth_->setFixedWidth(kNumberWidth / 2);
    auto* calculate = NamedButton("calculateButton", QStringLiteral("Calculate"));
    auto* write = NamedButton("writePllButton", QStringLiteral("Write PLL Div Reg"));

    auto* group = new QGroupBox(QStringLiteral("PLL Dividers"));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    const auto addRow = [grid](int row, const QString& label, QWidget* field, const QString& unit) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(field, row, 1);
        if (!unit.isEmpty()) {
            grid->addWidget(new QLabel(unit), row, 2);
        }
    };
    addRow(0, QStringLiteral("Required Frequency"), required_, QStringLiteral("MHz"));
    addRow(1, QStringLiteral("Comparison Frequency"), comparison_, QStringLiteral("kHz"));
    addRow(2, QStringLiteral("Reference Frequency"), reference_, QStringLiteral("MHz"));
    // Calculate spans the field and unit columns under the three frequencies.
    grid->addWidget(calculate, 3, 1, 1, 2);
    // The dividers, and beside them what they really give: the calculation truncates.
    // Each divider with its mark, in the room the actual frequency's text needs anyway.
    const auto withMark = [](QLineEdit* field, QLabel* mark) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(field);
        row->addWidget(mark);
        row->addStretch();
        return row;
    };
    grid->addWidget(new QLabel(QStringLiteral("M =")), 0, 3, Qt::AlignRight);
    grid->addLayout(withMark(m_, mNotWritten_), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("R =")), 1, 3, Qt::AlignRight);
    grid->addLayout(withMark(r_, rNotWritten_), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Actual")), 2, 3, Qt::AlignRight);
    grid->addWidget(actual_, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Error")), 3, 3, Qt::AlignRight);
    grid->addWidget(error_, 3, 4);
    grid->addWidget(chargePump_, 4, 0);
    grid->addWidget(pll_, 5, 0);
    grid->addWidget(new QLabel(QStringLiteral("LD Synth")), 4, 3, Qt::AlignRight);
    grid->addWidget(ldSynth_, 4, 4);
    grid->addWidget(write, 5, 3, 1, 2);
    grid->setColumnMinimumWidth(2, 24);

    // Taken at every change, so that no refresh of the page shows an older text.
    for (QLineEdit* edit : {required_, comparison_, reference_}) {
        // textEdited comes only from typing, not from setText, so ShowState's refreshes do not
        // re-enter here.
        connect(edit, &QLineEdit::textEdited, this, [this] { TakeFrequencyTexts(); });
    }
    connect(calculate, &QPushButton::clicked, this, &CRegisterPage2::Calculate);
    connect(write, &QPushButton::clicked, this, &CRegisterPage2::WritePllDividers);
    // clicked, unlike toggled, fires only on a user's click. ShowState's setChecked therefore
    // never triggers an Auto Write.
    connect(chargePump_, &QCheckBox::clicked, this, [this](bool checked) {
        state_.chargePumpEnabled = checked;
        if (autoWrite != 0) {
            WritePllDividers();
        }
    });
    connect(pll_, &QCheckBox::clicked, this, [this](bool checked) {
        state_.pllEnabled = checked;
        if (autoWrite != 0) {
            WritePllDividers();
        }
    });
    return group;
}

QGroupBox* CRegisterPage2::BuildReadOnlyGroup() {
    auto* group = new QGroupBox(QStringLiteral("Read-Only Reg"));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    int row = 0;
    // The form decides which fields are listed. readOnly_ keeps them in the same order for
    // ShowState.
    for (const device::ReadOnlyFieldInfo& info : device::ReadOnlyFields(form_)) {
        auto* edit = new QLineEdit;
        edit->setObjectName(ReadOnlyFieldName(info.field));
        edit->setReadOnly(true);
        edit->setFixedWidth(kReadOnlyWidth);
        grid->addWidget(new QLabel(Latin1(info.label)), row, 0);
        grid->addWidget(edit, row, 1);
        readOnly_.emplace_back(info.field, edit);
        ++row;
    }
    auto* read = NamedButton("readRegButton", QStringLiteral("Read Reg"));
    auto* compare = NamedButton("compareButton", QStringLiteral("Compare"));
    compare->setToolTip(
        QStringLiteral("Marks every field of the register pages the device does not hold"));
    compareResult_ = new QLabel;
    compareResult_->setObjectName(QStringLiteral("compareResult"));
    compareResult_->setWordWrap(true);
    // The buttons take the row after the last field, with the result text below them.
    grid->addWidget(read, row, 0, Qt::AlignHCenter);
    grid->addWidget(compare, row, 1, Qt::AlignHCenter);
    grid->addWidget(compareResult_, row + 1, 0, 1, 2);
    // The stretched row below keeps the block at the top of its column.
    grid->setRowStretch(row + 2, 1);
    connect(read, &QPushButton::clicked, this, &CRegisterPage2::ReadReadOnlyBlock);
    connect(compare, &QPushButton::clicked, this, &CRegisterPage2::CompareWithDevice);
    return group;
}

void CRegisterPage2::ResetRegisters() {
    // This is the same power-on state the constructor uses. The form lives in form_, not in the
    // state, so it needs no carrying over.
    state_ = device::PowerOnPage2(true);
    ShowState();
}

void CRegisterPage2::WriteAllRegisters() {
    // The form decides the order. Each step is one of the two writes, and the first failure stops
    // the rest, since its error is already shown.
    for (const device::Page2Write step : device::Page2WriteAllOrder(form_)) {
        const bool written =
            step == device::Page2Write::VcoControl ? WriteVcoControl() : WritePllDividers();
        if (!written) {
            return;
        }
    }
}

void CRegisterPage2::TakeFrequencyTexts() {
    // The texts are stored as typed. The validator is the only check before Calculate.
    state_.requiredMHz = required_->text().toStdString();
    state_.comparisonKHz = comparison_->text().toStdString();
    state_.referenceMHz = reference_->text().toStdString();
}

void CRegisterPage2::Calculate() {
    // Taking the texts again makes the calculation work on exactly what the edits show.
    TakeFrequencyTexts();
    // On failure the message quotes the three texts. ShowState is skipped, so the widgets keep
    // what they showed before.
    if (!device::ApplyCalculation(state_).valid) {
        ShowErrorMessage(this, Text(device::InvalidDividersMessage(
                                   state_.requiredMHz, state_.comparisonKHz, state_.referenceMHz)));
        return;
    }
    ShowState();
    // With Auto Write on, only a valid calculation is written.
    if (autoWrite != 0) {
        WritePllDividers();
    }
}

bool CRegisterPage2::WritePllDividers() {
    // DividerWrites both tests the held dividers and lists the registers the write covers. That
    // list is used after the transfer to clear marks.
    const auto writes = device::DividerWrites(state_);
    if (!writes) {
        // Calculate never leaves such a text; refuse rather than write other dividers.
        ShowErrorMessage(this, Latin1(device::kInvalidDividersMessage));
        return false;
    }
    const bool written =
        Transfer([this](CLK3100Brd& board, std::uint8_t header, const ExchangeGate& mayGoOn) {
            return lk::WritePllDividers(board, header, state_, mayGoOn);
        });
    // ShowState runs whether or not the write succeeded. It shows whatever the transfer left in
    // state_, read-backs included.
    ShowState();
    if (written) {
        for (const device::RegisterWrite& write : *writes) {
            // Each covered register is reported. For any divider register, Written clears the M, R
            // and PLL box marks.
            Written(write.address);
        }
    }
    return written;
}

bool CRegisterPage2::WriteVcoControl() {
    return Send(device::VcoControlWrite(state_));
}

bool CRegisterPage2::ReadReadOnlyBlock() {
    // allOnes stays true only if every read is all ones at its width: 0xFF for 8 bits, 0xFFFF for
    // 16. A single other value clears it.
    bool allOnes = true;
    for (const device::RegisterRead& read : device::ReadOnlyBlockOrder(form_)) {
        std::uint16_t value = 0;
        // On a failed read, the fields already read stay shown; Transfer has shown the error.
        if (!Receive(read, value)) {
            return false;
        }
        allOnes = allOnes && value == (read.widthBits == 16 ? 0xFFFF : 0xFF);
        device::ApplyReadBack(state_, read.address, value);
        // Refreshing after each read shows the fields one by one as they arrive.
        ShowState();
    }
    if (allOnes) {
        // An empty header reads all ones: that is no device, not a locked PLL.
        state_.ldSynth.assign(1, ' '); // not = " ": GCC 12 warns falsely (-Wrestrict) on that
        ShowState();
        ShowErrorMessage(this, QStringLiteral("Error - No device answers on Q-WIRE header %1")
                                   .arg(Sheet()->SelectedHeader()));
    }
    // The result is true even when no device answers, because every exchange itself succeeded.
    return true;
}

void CRegisterPage2::TakeInputs(const device::RegisterPage2State& inputs) {
    // TakePage2Inputs decides which fields are copied. The read-backs held in state_ stay as they
    // were.
    settings::TakePage2Inputs(inputs, state_);
    ShowState();
}

bool CRegisterPage2::CompareWithDevice() {
    // What the pages would write, taken before anything is read.
    const settings::RegisterSettings pages = Sheet()->PageSettings();
    std::map<std::uint8_t, std::uint16_t> readBacks;
    // The reads go into a copy, so ApplyReadBack cannot change the page's inputs. Only the
    // read-only block and the divider read-back are copied back.
    device::RegisterPage2State shown = state_;
    for (const device::RegisterRead& read : device::ReadOnlyBlockOrder(form_)) {
        std::uint16_t value = 0;
        // A failed read returns before any mark or result text changes, so the old marks stay.
        if (!Receive(read, value)) {
            return false;
        }
        // The map is keyed by address, so a repeated address keeps its last value.
        readBacks[read.address] = value;
        device::ApplyReadBack(shown, read.address, value);
    }
    // The read-only block shows what was read; the page's own controls stay as they were.
    state_.readOnly = shown.readOnly;
    state_.dividerReadBack = shown.dividerReadBack;
    ShowState();
    const settings::DeviceComparison comparison = settings::CompareWithDevice(pages, readBacks);
    // Each shown page gets the whole comparison and picks out its own fields, so a page without
    // findings loses its marks. This page is included whenever it is shown.
    for (CRegisterPage* page : Sheet()->ShownRegisterPages()) {
        if (auto* page1 = qobject_cast<CRegisterPage1*>(page)) {
            page1->MarkDiffering(comparison.fields);
        } else if (auto* page2 = qobject_cast<CRegisterPage2*>(page)) {
            page2->MarkDiffering(comparison);
        }
    }
    const std::size_t count = comparison.Count();
    // A count of zero gives the "holds" text. A count of 3, for example, gives "3 field(s) differ
    // from the device".
    compareResult_->setText(count == 0 ? QStringLiteral("The device holds the pages' settings")
                                       : QStringLiteral("%1 field(s) differ from the device")
                                             .arg(static_cast<qulonglong>(count)));
    return true;
}

void CRegisterPage2::MarkDiffering(const settings::DeviceComparison& comparison) {
    std::vector<std::size_t> vcoFields;
    for (const settings::FieldDifference& difference : comparison.fields) {
        // Only VCO Control findings come from the field list. M, R and the two boxes have their
        // own flags in the comparison.
        if (difference.address == device::VcoControlRegister().address) {
            vcoFields.push_back(difference.field);
        }
    }
    vco_->MarkDiffering(vcoFields);
    MarkDifference(m_, comparison.m);
    MarkDifference(r_, comparison.r);
    MarkDifference(pll_, comparison.pllEnabled);
    MarkDifference(chargePump_, comparison.chargePumpEnabled);
}

void CRegisterPage2::Written(std::uint8_t address) {
    if (address == device::VcoControlRegister().address) {
        vco_->MarkDiffering({});
    } else if (address >= 0x20 && address <= 0x24) {
        for (QWidget* control : {static_cast<QWidget*>(m_), static_cast<QWidget*>(r_),
                                 static_cast<QWidget*>(pll_), static_cast<QWidget*>(chargePump_)}) {
            MarkDifference(control, false);
        }
    }
}

void CRegisterPage2::ShowState() {
    SetTextIfChanged(required_, state_.requiredMHz);
    SetTextIfChanged(comparison_, state_.comparisonKHz);
    SetTextIfChanged(reference_, state_.referenceMHz);
    SetTextIfChanged(m_, state_.mText);
    SetTextIfChanged(r_, state_.rText);
    // The "not written" marks are recomputed from the state at every refresh, so they follow each
    // Calculate, write and read.
    const device::UnwrittenDividers unwritten = device::DividersNotWritten(state_);
    mNotWritten_->setVisible(unwritten.m);
    rNotWritten_->setVisible(unwritten.r);
    actual_->setText(Text(device::ActualFrequencyText(state_.actualMHz)));
    error_->setText(Text(device::FrequencyErrorText(state_.errorHz)));
    // setChecked raises no clicked signal, so this refresh cannot start a write.
    chargePump_->setChecked(state_.chargePumpEnabled);
    pll_->setChecked(state_.pllEnabled);
    SetTextIfChanged(ldSynth_, state_.ldSynth);
    // No texts are passed, so the VCO group shows values only.
    vco_->ShowValues(state_.vco);
    for (const auto& [field, edit] : readOnly_) {
        // Each read-only edit shows its field's text as the state formats it.
        SetTextIfChanged(edit, state_.ReadOnlyText(field));
    }
}

} // namespace lk
