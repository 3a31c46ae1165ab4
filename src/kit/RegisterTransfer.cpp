/*
 * Sends register writes and reads from the device tables to the board, one per call, and runs
 * register page 2's divider sequence. The divider sequence writes the dividers, waits the settle
 * time, then reads them back into the page-2 state. Multi-exchange transfers check the optional
 * gate before each exchange, so a stop leaves earlier writes sent and earlier read-backs applied.
 */
#include "kit/RegisterTransfer.h"

#include "board/CLK3100Brd.h"

namespace lk {

namespace {

// An empty std::function tests false, so a missing gate lets every exchange go without being
// called.
bool MayGoOn(const ExchangeGate& gate) {
    return !gate || gate();
}

} // namespace

bool SendRegisterWrite(CLK3100Brd& board, const device::RegisterWrite& write, std::uint8_t header) {
    // Any width other than 16 takes the 8-bit path, which sends only the low byte: value 0x1234
    // goes out as 0x34.
    return write.widthBits == 16
               ? board.WriteRegister16(write.address, write.value, header)
               : board.WriteRegister8(write.address, static_cast<std::uint8_t>(write.value),
                                      header);
}

// An 8-bit read is widened into the 16-bit value. The value is assigned even when the read fails,
// so callers must check the result before using it.
bool ReceiveRegisterRead(CLK3100Brd& board, const device::RegisterRead& read, std::uint8_t header,
                         std::uint16_t& value) {
    if (read.widthBits == 16) {
        return board.ReadRegister16(read.address, value, header);
    }
    std::uint8_t byte = 0;
    const bool received = board.ReadRegister8(read.address, byte, header);
    value = byte;
    return received;
}

bool ReadIntoPage2(CLK3100Brd& board, std::span<const device::RegisterRead> reads,
                   std::uint8_t header, device::RegisterPage2State& state,
                   const ExchangeGate& mayGoOn) {
    for (const device::RegisterRead& read : reads) {
        std::uint16_t value = 0;
        // The gate is asked before the read, so a stop mid-list keeps the registers already
        // applied to the state.
        if (!MayGoOn(mayGoOn) || !ReceiveRegisterRead(board, read, header, value)) {
            return false;
        }
        device::ApplyReadBack(state, read.address, value);
    }
    return true;
}

bool WritePllDividers(CLK3100Brd& board, std::uint8_t header, device::RegisterPage2State& state,
                      const ExchangeGate& mayGoOn) {
    // An empty result means the texts held no dividers in range, and nothing is sent.
    const auto writes = device::DividerWrites(state);
    if (!writes) {
        return false;
    }
    for (const device::RegisterWrite& write : *writes) {
        if (!MayGoOn(mayGoOn) || !SendRegisterWrite(board, write, header)) {
            return false;
        }
    }
    // The wait comes after every write and before any read-back, so LD Synth is read only once the
    // synthesiser has had its settle time.
    board.Sleep(static_cast<unsigned>(device::kDividerSettleTime.count()));
    return ReadIntoPage2(board, device::DividerReadBackOrder(), header, state, mayGoOn);
}

} // namespace lk
