// What every register page offers the sheet and the Q-Wire control page: reset, write all, the
// Auto Write flag, and showing Write All and Auto Write while it is the active page.
#pragma once

#include "device/ReadOnlyBlock.h"
#include "device/RegisterFields.h"
#include "gui/SheetPage.h"
#include "kit/RegisterTransfer.h"

#include <cstdint>
#include <functional>

namespace lk {

class CRegisterPage : public CSheetPage {
    Q_OBJECT
public:
    using CSheetPage::CSheetPage;

    // Power-on values into the page's state, and into its controls once they exist.
    virtual void ResetRegisters() = 0;
    // Writes each of the page's registers to the device on the selected header.
    virtual void WriteAllRegisters() = 0;

    void OnSetActive() override;
    void OnKillActive() override;

    // 1 while the sheet's Auto Write box is ticked: every change is written at once.
    int autoWrite = 0;

protected:
    // A register of the page reached the device: Compare's marks on its fields are out of date.
    virtual void Written(std::uint8_t address) { static_cast<void>(address); }
    // One register access on the selected header, 8 or 16 bits as the record says. A failure
    // shows the communication error and ends the program; once the end has been requested
    // nothing more is sent and false comes back at once.
    bool Send(const device::RegisterWrite& write);
    bool Receive(const device::RegisterRead& read, std::uint16_t& value);

    // Exchanges with the board on a header, stopped by the gate before any further exchange.
    using KitTransfer =
        std::function<bool(CLK3100Brd& board, std::uint8_t header, const ExchangeGate& mayGoOn)>;
    // A transfer of the kit library on the selected header, with Send's rules: nothing is sent
    // once the program's end has been requested, and a failed exchange shows the communication
    // error.
    bool Transfer(const KitTransfer& transfer);
};

} // namespace lk
