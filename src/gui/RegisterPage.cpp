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

bool CRegisterPage::Send(const device::RegisterWrite& write) {
    if (ProgramEndRequested()) {
        return false;
    }
    CLK3100Brd& board = Sheet()->Board();
    const std::uint8_t header = Sheet()->SelectedHeader();
    const bool sent =
        write.widthBits == 16
            ? board.WriteRegister16(write.address, write.value, header)
            : board.WriteRegister8(write.address, static_cast<std::uint8_t>(write.value), header);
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
    bool received = false;
    if (read.widthBits == 16) {
        received = board.ReadRegister16(read.address, value, header);
    } else {
        std::uint8_t byte = 0;
        received = board.ReadRegister8(read.address, byte, header);
        value = byte;
    }
    if (!received) {
        ShowFatalError(this, kCommunicationError);
    }
    return received;
}

} // namespace lk
