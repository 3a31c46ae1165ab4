/*
 * Turns the register texts typed on the Q-Wire page into 8- or 16-bit register writes and reads on
 * a chosen header, plus two resets. Texts are checked before anything is sent. A bad text is
 * Refused and carries its message; a failed exchange gives CommunicationFailed.
 */
#include "kit/QWireRegisterAccess.h"

#include "board/CLK3100Brd.h"
#include "kit/HexText.h"

namespace lk {

namespace {

constexpr std::uint8_t kResetRegister = 0x10;

// Refusals mean nothing reached the board.
AccessResult Refused(std::string message) {
    return {AccessOutcome::Refused, std::move(message)};
}

AccessResult Sent(bool succeeded) {
    // Sent results carry no message; the outcome alone says whether the link answered.
    return {succeeded ? AccessOutcome::Done : AccessOutcome::CommunicationFailed, {}};
}

std::optional<std::string> CheckHexField(std::string_view text, const char* emptyMessage,
                                         const char* notHexMessage) {
    // Emptiness is tested first because IsHexString accepts an empty text.
    if (text.empty()) {
        return emptyMessage;
    }
    if (!IsHexString(text)) {
        return notHexMessage;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> CheckRegisterAddress(std::string_view address) {
    return CheckHexField(address, "Error - A null register address is not valid",
                         "Error - Register address must be hexadecimal");
}

std::optional<std::string> CheckRegisterData(std::string_view data) {
    return CheckHexField(data, "Error - Null register data is not valid",
                         "Error - Register data must be hexadecimal");
}

AccessResult QWireRegisterAccess::Write(std::string_view address, std::string_view data,
                                        RegisterWidth width, std::uint8_t header) {
    if (auto problem = CheckRegisterAddress(address)) {
        return Refused(*problem);
    }
    if (auto problem = CheckRegisterData(data)) {
        return Refused(*problem);
    }
    // The address is narrowed to 8 bits, so "1FF" addresses FF.
    const auto registerAddress = static_cast<std::uint8_t>(HexStringToValue(address));
    const auto value = static_cast<std::uint16_t>(HexStringToValue(data));
    if (width == RegisterWidth::Bits8) {
        // With 8-bit width only the low byte goes out: data "1234" writes 34.
        return Sent(
            board_.WriteRegister8(registerAddress, static_cast<std::uint8_t>(value), header));
    }
    return Sent(board_.WriteRegister16(registerAddress, value, header));
}

AccessResult QWireRegisterAccess::Read(std::string_view address, RegisterWidth width,
                                       std::uint8_t header, std::string& dataText) {
    if (auto problem = CheckRegisterAddress(address)) {
        return Refused(*problem);
    }
    // Only the address is checked on a read; dataText is filled only when the read succeeds.
    const auto registerAddress = static_cast<std::uint8_t>(HexStringToValue(address));
    std::uint32_t value = 0;
    bool succeeded = false;
    if (width == RegisterWidth::Bits8) {
        std::uint8_t byte = 0;
        succeeded = board_.ReadRegister8(registerAddress, byte, header);
        value = byte;
    } else {
        std::uint16_t word = 0;
        succeeded = board_.ReadRegister16(registerAddress, word, header);
        value = word;
    }
    if (succeeded) {
        // An 8-bit value A shows as "0A", and a 16-bit value 3F shows as "003F".
        dataText = PadHexString(ValueToHexString(value), width == RegisterWidth::Bits16);
    }
    return Sent(succeeded);
}

bool QWireRegisterAccess::GeneralReset(std::uint8_t header) {
    // A general reset is an 8-bit write of 00 to this register on the given header.
    return board_.WriteRegister8(kResetRegister, 0x00, header);
}

bool QWireRegisterAccess::HardwareReset(std::uint8_t header) {
    // Passed straight to the board, with no text to check.
    return board_.HardwareReset(header);
}

} // namespace lk
