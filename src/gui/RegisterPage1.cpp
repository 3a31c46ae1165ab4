/*
 * Builds page 1 as a grid of RegisterFieldGroup boxes, one per register of the form, and keeps
 * every value in a RegisterPage1State. A control's signal first changes that state through the
 * device functions. ShowState then pushes the whole state back into every group. Writes are
 * composed from the state, not read from the widgets. A group's index g ties it to
 * state_.values[g] and state_.texts[g], so groups_ must stay in Page1Registers order.
 */
#include "gui/RegisterPage1.h"

#include "gui/CLS3100Sheet.h"
#include "gui/RegisterFieldGroup.h"

#include <QGridLayout>

namespace lk {

namespace {

using device::RegisterInfo;

// Where each register's group stands on the page: row, column.
struct Placement {
    std::uint8_t address;
    int row;
    int column;
};
constexpr Placement kPlacements[] = {
    {0x11, 0, 0}, {0x12, 0, 1}, {0x16, 0, 2}, // control registers on top
    {0x13, 1, 0}, {0x17, 1, 0}, {0x14, 1, 1}, {0x15, 1, 2},
};

Placement PlacementOf(std::uint8_t address) {
    for (const Placement& placement : kPlacements) {
        if (placement.address == address) {
            return placement;
        }
    }
    // An address not in the table goes to row 2, column 0, the row the constructor gives the spare
    // height.
    return {address, 2, 0};
}

} // namespace

CRegisterPage1::CRegisterPage1(device::PageForm form, QWidget* parent)
    : CRegisterPage(QStringLiteral("Reg 1"), parent), state_(device::PowerOnPage1(form)) {
    auto* layout = new QGridLayout(this);
    const auto registers = device::Page1Registers(form);
    for (std::size_t g = 0; g < registers.size(); ++g) {
        const RegisterInfo& info = registers[g];
        auto* group = new RegisterFieldGroup(info);
        const Placement placement = PlacementOf(info.address);
        layout->addWidget(group, placement.row, placement.column);
        groups_.push_back(group);
        // The captured g is the group's index, which is also its row in state_.values and
        // state_.texts.
        connect(group, &RegisterFieldGroup::FieldChanged, this,
                [this, g](std::size_t field, int value) { OnFieldChanged(g, field, value); });
        connect(
            group, &RegisterFieldGroup::TextEdited, this,
            [this, g](std::size_t field, const QString& text) { OnTextEdited(g, field, text); });
        // When typing ends, the slider texts are redrawn from the held state, the same step each
        // write takes first.
        connect(group, &RegisterFieldGroup::TextCommitted, this, [this] {
            device::ShowHeldSliderTexts(state_);
            ShowState();
        });
        connect(group, &RegisterFieldGroup::WriteClicked, this,
                [this, address = info.address] { WriteRegister(address); });
    }
    // Row 2 takes all spare height, so the groups in rows 0 and 1 stay at the top.
    layout->setRowStretch(2, 1);
    ShowState();
}

void CRegisterPage1::ResetRegisters() {
    // The form is kept across a reset; only the values and texts return to power-on.
    state_ = device::PowerOnPage1(state_.form);
    ShowState();
}

void CRegisterPage1::WriteAllRegisters() {
    // What is written is what the texts then show.
    device::ShowHeldSliderTexts(state_);
    ShowState();
    for (const device::RegisterWrite& write :
         device::Page1WriteAll(state_, Sheet()->VariantCode())) {
        // Send has already shown the error, so the loop just stops.
        if (!Send(write)) {
            return;
        }
    }
}

void CRegisterPage1::OnSetActive() {
    CRegisterPage::OnSetActive();
    for (RegisterFieldGroup* group : groups_) {
        // The variant code is read at each activation, so a change of the fitted variant shows the
        // next time the page is opened.
        group->ShowFieldsFor(Sheet()->VariantCode());
    }
}

bool CRegisterPage1::WriteRegister(std::uint8_t address) {
    device::ShowHeldSliderTexts(state_);
    ShowState();
    // The composed write is tested before use. When it holds nothing, nothing is sent and false
    // comes back.
    const auto write = device::ComposePage1Write(state_, address, Sheet()->VariantCode());
    return write && Send(*write);
}

void CRegisterPage1::TakeState(const device::RegisterPage1State& state) {
    // Settings of the other form are ignored, because state_.values lines up with this page's
    // groups only for the page's own form.
    if (state.form == state_.form) {
        state_ = state;
        ShowState();
    }
}

void CRegisterPage1::MarkDiffering(const std::vector<settings::FieldDifference>& differences) {
    for (RegisterFieldGroup* group : groups_) {
        std::vector<std::size_t> fields;
        for (const settings::FieldDifference& difference : differences) {
            // Every group gets its own list, even an empty one, so a group with no finding loses
            // any old mark.
            if (difference.address == group->Info().address) {
                fields.push_back(difference.field);
            }
        }
        group->MarkDiffering(fields);
    }
}

void CRegisterPage1::Written(std::uint8_t address) {
    for (RegisterFieldGroup* group : groups_) {
        if (group->Info().address == address) {
            // The device now holds this register as the page shows it, so its marks go.
            group->MarkDiffering({});
        }
    }
}

void CRegisterPage1::OnFieldChanged(std::size_t group, std::size_t field, int value) {
    const std::uint8_t address = groups_[group]->Info().address;
    // The state takes the value before it is shown. With Auto Write on, this same held value is
    // the one composed and written.
    device::SetFieldValue(state_, {address, field}, value);
    ShowState();
    if (autoWrite != 0) {
        WriteRegister(address);
    }
}

void CRegisterPage1::OnTextEdited(std::size_t group, std::size_t field, const QString& text) {
    // Typing moves the slider but never writes.
    device::TypeSliderText(state_, {groups_[group]->Info().address, field}, text.toStdString());
    ShowState();
}

void CRegisterPage1::ShowState() {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        // Values come from the state, and ShowValues raises no signal, so this cannot loop back
        // into OnFieldChanged.
        groups_[g]->ShowValues(state_.values[g], state_.texts[g]);
    }
}

} // namespace lk
