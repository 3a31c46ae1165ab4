// Single register access as the Q-Wire control page does it, without a window: field checks,
// register read and write, device resets. CKelPage01 and the command line use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk {

class CLK3100Brd;

enum class RegisterWidth { Bits8, Bits16 };

enum class AccessOutcome {
    Done,
    Refused,             // the texts failed a check; nothing was sent
    CommunicationFailed, // the board did not carry out the command
};

struct AccessResult {
    AccessOutcome outcome = AccessOutcome::Done;
    std::string message; // why a check refused the texts
};

// The message for a register address text that cannot be used, or none.
std::optional<std::string> CheckRegisterAddress(std::string_view address);
// The same for a register data text.
std::optional<std::string> CheckRegisterData(std::string_view data);

class QWireRegisterAccess {
public:
    explicit QWireRegisterAccess(CLK3100Brd& board) : board_(board) {}

    // An 8-bit write sends only the low byte of the data typed.
    AccessResult Write(std::string_view address, std::string_view data, RegisterWidth width,
                       std::uint8_t header);
    // On success dataText is the value in hexadecimal, padded to the width's digits.
    AccessResult Read(std::string_view address, RegisterWidth width, std::uint8_t header,
                      std::string& dataText);
    // The device's own reset: 0 written to its register $10.
    bool GeneralReset(std::uint8_t header);
    // Pulses the header's reset line low.
    bool HardwareReset(std::uint8_t header);

private:
    CLK3100Brd& board_;
};

} // namespace lk
