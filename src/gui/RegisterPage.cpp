#include "gui/RegisterPage.h"

#include "gui/CLS3100Sheet.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"
#include "kit/RegisterTransfer.h"

namespace lk {

void CRegisterPage::OnSetActive() {
    Sheet()->ShowRegisterCommands(true);
}

void CRegisterPage::OnKillActive() {
    Sheet()->ShowRegisterCommands(false);
}

bool CRegisterPage::Send(const device::RegisterWrite& write) {
    if (ProgramEndRequested()) {
        return false;
    }
    CLK3100Brd& board = Sheet()->Board();
    const std::uint8_t header = Sheet()->SelectedHeader();
    const bool sent = SendRegisterWrite(board, write, header);
    if (!sent) {
        ShowFatalError(this, kCommunicationError);
        return false;
    }
    Written(write.address);
    return true;
}

bool CRegisterPage::Receive(const device::RegisterRead& read, std::uint16_t& value) {
    if (ProgramEndRequested()) {
        return false;
    }
    CLK3100Brd& board = Sheet()->Board();
    const std::uint8_t header = Sheet()->SelectedHeader();
    const bool received = ReceiveRegisterRead(board, read, header, value);
    if (!received) {
        ShowFatalError(this, kCommunicationError);
    }
    return received;
}

} // namespace lk
