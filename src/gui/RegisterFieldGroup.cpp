/*
 * Builds one group box of controls for a device register from its RegisterInfo. Each field becomes
 * a check box, a combo list, or a slider with a text edit, one row each, with the write button
 * below. User input leaves as FieldChanged, TextEdited and TextCommitted carrying the field's
 * index, and as WriteClicked from the button. ShowValues, MarkDiffering and ShowFieldsFor push
 * state back in, indexing fields_ in the same order as info.fields. Object names follow a fixed
 * pattern so controls can be found by name.
 */
#include "gui/RegisterFieldGroup.h"

#include "gui/DifferenceMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

namespace lk {

namespace {

using device::ControlKind;
using device::FieldInfo;
using device::FieldRole;

constexpr int kSliderWidth = 120;
constexpr int kSliderEditWidth = 44;

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Hex2(std::uint8_t address) {
    // Two upper-case hex digits with a leading zero: address 10 gives "0A".
    return QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString FieldControlName(std::uint8_t address, std::size_t field) {
    // Address 10, field 3 gives "field0A_3", and that slider's text edit is then "field0A_3Text".
    return QStringLiteral("field%1_%2").arg(Hex2(address)).arg(field);
}

QString FieldTextName(std::uint8_t address, std::size_t field) {
    return FieldControlName(address, field) + QStringLiteral("Text");
}

QString WriteButtonName(std::uint8_t address) {
    return QStringLiteral("write%1").arg(Hex2(address));
}

RegisterFieldGroup::RegisterFieldGroup(const device::RegisterInfo& info, QWidget* parent)
    : QGroupBox(Latin1(info.group), parent), info_(info) {
    // The group's name follows the same pattern: "group0A" for address 10.
    setObjectName(QStringLiteral("group%1").arg(Hex2(info.address)));
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(4);
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        FieldControls controls = BuildField(i, info.fields[i]);
        const int row = static_cast<int>(i);
        const FieldInfo& field = info.fields[i];
        if (field.control == ControlKind::Check) {
            // A check box carries its own label, so it spans both columns.
            layout->addWidget(controls.check, row, 0, 1, 2);
        } else {
            // Label, then the control; a slider's edit and unit follow in the same cell.
            auto* label = new QLabel(Latin1(field.label));
            controls.all.push_back(label);
            layout->addWidget(label, row, 0);
            if (field.control == ControlKind::Combo) {
                layout->addWidget(controls.combo, row, 1);
            } else {
                auto* cell = new QHBoxLayout;
                cell->addWidget(controls.slider);
                cell->addWidget(controls.edit);
                if (!field.unit.empty()) {
                    auto* unit = new QLabel(Latin1(field.unit));
                    controls.all.push_back(unit);
                    cell->addWidget(unit);
                }
                layout->addLayout(cell, row, 1);
            }
        }
        // Hidden fields are also disabled, so they take no input.
        if (field.hidden) {
            for (QWidget* widget : controls.all) {
                widget->hide();
                widget->setEnabled(false);
            }
        }
        // fields_ grows in info.fields order, so fields_[i] belongs to info.fields[i].
        fields_.push_back(std::move(controls));
    }
    auto* write = new QPushButton(Latin1(info.writeButton));
    write->setObjectName(WriteButtonName(info.address));
    write->setAutoDefault(false);
    // The write button takes the row after the last field. A stretching row below it and the
    // stretching third column push the grid to the top left.
    layout->addWidget(write, static_cast<int>(info.fields.size()), 0, 1, 2, Qt::AlignHCenter);
    layout->setRowStretch(static_cast<int>(info.fields.size()) + 1, 1);
    layout->setColumnStretch(2, 1);
    connect(write, &QPushButton::clicked, this, &RegisterFieldGroup::WriteClicked);
}

RegisterFieldGroup::FieldControls RegisterFieldGroup::BuildField(std::size_t index,
                                                                 const FieldInfo& field) {
    FieldControls controls;
    const QString name = FieldControlName(info_.address, index);
    switch (field.control) {
    case ControlKind::Check:
        controls.check = new QCheckBox(Latin1(field.label));
        controls.check->setObjectName(name);
        controls.all.push_back(controls.check);
        // clicked fires on user clicks, not on setChecked, and the new state goes out as 1 or 0.
        connect(controls.check, &QCheckBox::clicked, this,
                [this, index](bool checked) { emit FieldChanged(index, checked ? 1 : 0); });
        break;
    case ControlKind::Combo:
        controls.combo = new QComboBox;
        controls.combo->setObjectName(name);
        for (const std::string_view item : field.items) {
            controls.combo->addItem(Latin1(item));
        }
        controls.combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        controls.all.push_back(controls.combo);
        // Only the user's choice counts, as with the list's own selection change.
        connect(controls.combo, &QComboBox::activated, this,
                [this, index](int item) { emit FieldChanged(index, item); });
        break;
    case ControlKind::Slider:
        controls.slider = new QSlider(Qt::Horizontal);
        controls.slider->setObjectName(name);
        // The slider's position runs from 0 to sliderMax and goes out unchanged as the field
        // value.
        controls.slider->setRange(0, field.sliderMax);
        controls.slider->setMinimumWidth(kSliderWidth);
        controls.edit = new QLineEdit;
        controls.edit->setObjectName(FieldTextName(info_.address, index));
        controls.edit->setMaxLength(field.textLimit);
        controls.edit->setFixedWidth(kSliderEditWidth);
        // Intermodulation texts accept digits only, and an empty text also passes.
        if (field.role == FieldRole::Intermodulation) {
            controls.edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), controls.edit));
        }
        controls.all.push_back(controls.slider);
        controls.all.push_back(controls.edit);
        // valueChanged also fires on changes made by code, which is why ShowValues blocks the
        // slider's signals.
        connect(controls.slider, &QSlider::valueChanged, this,
                [this, index](int position) { emit FieldChanged(index, position); });
        // textEdited reports only typing, so TextEdited gets the raw text, and TextCommitted
        // follows when editing ends.
        connect(controls.edit, &QLineEdit::textEdited, this,
                [this, index](const QString& text) { emit TextEdited(index, text); });
        connect(controls.edit, &QLineEdit::editingFinished, this,
                [this, index] { emit TextCommitted(index); });
        break;
    }
    return controls;
}

void RegisterFieldGroup::ShowValues(std::span<const int> values,
                                    std::span<const std::string> texts) {
    // Stops at the shorter of fields_ and values: extra values are ignored, and controls without a
    // value keep what they show.
    for (std::size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
        const FieldControls& controls = fields_[i];
        if (controls.check != nullptr) {
            // Signals are blocked while showing, so a displayed value is not sent back as a user
            // change.
            const QSignalBlocker block(controls.check);
            controls.check->setChecked(values[i] != 0);
        } else if (controls.combo != nullptr) {
            const QSignalBlocker block(controls.combo);
            controls.combo->setCurrentIndex(values[i]);
        } else if (controls.slider != nullptr) {
            const QSignalBlocker block(controls.slider);
            controls.slider->setValue(values[i]);
            // Texts apply only to slider fields, and only when one is given for that index.
            if (i < texts.size()) {
                const QString text = QString::fromStdString(texts[i]);
                // Left alone while it already reads so, the cursor stays where the user types.
                if (controls.edit->text() != text) {
                    controls.edit->setText(text);
                }
            }
        }
    }
}

void RegisterFieldGroup::MarkDiffering(std::span<const std::size_t> fields) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Field i differs when its index appears anywhere in fields; every unlisted field gets
        // MarkDifference with false.
        const bool differs = std::find(fields.begin(), fields.end(), i) != fields.end();
        const FieldControls& controls = fields_[i];
        // The mark goes on the field's main control: the check box, the combo list, or, for a
        // slider field, the slider rather than its edit.
        QWidget* control = controls.check != nullptr   ? static_cast<QWidget*>(controls.check)
                           : controls.combo != nullptr ? static_cast<QWidget*>(controls.combo)
                                                       : static_cast<QWidget*>(controls.slider);
        MarkDifference(control, differs);
    }
}

void RegisterFieldGroup::ShowFieldsFor(std::uint8_t variantCode) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Visibility follows FieldShownFor for each field and the variant code. It applies to the
        // field's label, control and unit alike, and leaves their enabled state as it is.
        const bool shown = device::FieldShownFor(info_.fields[i], variantCode);
        for (QWidget* widget : fields_[i].all) {
            widget->setVisible(shown);
        }
    }
}

} // namespace lk
