// Register writes and reads described by the device tables, sent to the board: one at a time
// as the register pages send them, and register page 2's divider write with its read-back.
// The register pages and the command line use it.
#pragma once

#include "device/ReadOnlyBlock.h"
#include "device/RegisterFields.h"
#include "device/RegisterPage2State.h"

#include <cstdint>
#include <functional>
#include <span>

namespace lk {

class CLK3100Brd;

bool SendRegisterWrite(CLK3100Brd& board, const device::RegisterWrite& write, std::uint8_t header);
bool ReceiveRegisterRead(CLK3100Brd& board, const device::RegisterRead& read, std::uint8_t header,
                         std::uint16_t& value);

// Asked before each exchange of a transfer of several: false stops the transfer there, and it
// returns false having sent nothing more (the window stops once its end is requested). An
// empty gate lets every exchange go.
using ExchangeGate = std::function<bool()>;

// Reads each register in order into the page-2 state; false at the first failed read.
bool ReadIntoPage2(CLK3100Brd& board, std::span<const device::RegisterRead> reads,
                   std::uint8_t header, device::RegisterPage2State& state,
                   const ExchangeGate& mayGoOn = {});

// The divider writes of the state's M and R texts and PLL boxes, the synthesiser's settle
// time, then the divider read-back into the state (LD Synth among it). False when the texts
// hold no dividers in range, an exchange fails or the gate stops the transfer.
bool WritePllDividers(CLK3100Brd& board, std::uint8_t header, device::RegisterPage2State& state,
                      const ExchangeGate& mayGoOn = {});

} // namespace lk
