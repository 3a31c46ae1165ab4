// One register's controls in a group box with its Write button, built from the field descriptions
// of lk_device. The register pages build every register group through it.
#pragma once

#include "device/RegisterFields.h"

#include <QGroupBox>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace lk {

// Object names of a group's controls, for tests and screenshots.
QString FieldControlName(std::uint8_t address, std::size_t field);
QString FieldTextName(std::uint8_t address, std::size_t field);
QString WriteButtonName(std::uint8_t address);

class RegisterFieldGroup : public QGroupBox {
    Q_OBJECT
public:
    RegisterFieldGroup(const device::RegisterInfo& info, QWidget* parent = nullptr);

    const device::RegisterInfo& Info() const { return info_; }
    // Shows the values (and the texts beside the sliders) without raising any signal.
    void ShowValues(std::span<const int> values, std::span<const std::string> texts = {});
    // Shows or hides every control of the field for this device variant.
    void ShowFieldsFor(std::uint8_t variantCode);
    // Compare: marks the fields the device does not hold as the page shows them; the others
    // lose their mark.
    void MarkDiffering(std::span<const std::size_t> fields);

signals:
    // The user clicked a check box, chose a combo entry or moved a slider.
    void FieldChanged(std::size_t field, int value);
    // The user typed into the edit beside a slider.
    void TextEdited(std::size_t field, const QString& text);
    // The user finished editing the text beside a slider (Enter, or focus moved on).
    void TextCommitted(std::size_t field);
    void WriteClicked();

private:
    struct FieldControls {
        QCheckBox* check = nullptr;
        QComboBox* combo = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        std::vector<QWidget*> all; // the control and its labels
    };
    FieldControls BuildField(std::size_t index, const device::FieldInfo& field);

    const device::RegisterInfo& info_;
    std::vector<FieldControls> fields_;
};

} // namespace lk
