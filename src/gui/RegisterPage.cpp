/*
 * Carries out the register pages' board exchanges on the sheet's selected header, and shows the
 * sheet's register commands while the page is active. Send and Receive each wrap one register
 * access in Transfer, which adds the program-end check and the error report.
 */
#include "gui/RegisterPage.h"

#include "gui/CLS3100Sheet.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"

namespace lk {

void CRegisterPage::OnSetActive() {
    Sheet()->ShowRegisterCommands(true);
}

void CRegisterPage::OnKillActive() {
    Sheet()->ShowRegisterCommands(false);
}

bool CRegisterPage::Transfer(const KitTransfer& transfer) {
    bool ending = ProgramEndRequested();
    if (ending) {
        return false;
    }
    // The gate is asked before each further exchange. It records whether the end was requested, so
    // a transfer stopped for that reason is not reported as a communication failure.
    const bool done = transfer(Sheet()->Board(), Sheet()->SelectedHeader(), [&ending] {
        ending = ProgramEndRequested();
        return !ending;
    });
    if (!done && !ending) {
        ShowFatalError(this, kCommunicationError);
    }
    return done;
}

bool CRegisterPage::Send(const device::RegisterWrite& write) {
    const bool sent =
        Transfer([&write](CLK3100Brd& board, std::uint8_t header, const ExchangeGate&) {
            return SendRegisterWrite(board, write, header);
        });
    // Written runs only after a successful send, so Compare's marks clear only once the device
    // took the value.
    if (sent) {
        Written(write.address);
    }
    return sent;
}

bool CRegisterPage::Receive(const device::RegisterRead& read, std::uint16_t& value) {
    return Transfer([&read, &value](CLK3100Brd& board, std::uint8_t header, const ExchangeGate&) {
        return ReceiveRegisterRead(board, read, header, value);
    });
}

} // namespace lk
