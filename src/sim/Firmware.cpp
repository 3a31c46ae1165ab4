/*
 * Builds the firmware's command table and answers commands. The constructor registers the register
 * and board commands with the parser. Feed passes each host byte to the parser, which runs a
 * handler from within that same call. The handler acts on the board and replies through Output.
 * Most commands acknowledge with a bare 0x7E; reads, board info and the capability query also
 * carry data.
 */
#include "sim/Firmware.h"

#include "sim/Board.h"
#include "sim/BoardSizes.h"
#include "sim/FirmwareImage.h"
#include "sim/TargetDevice.h"

#include <stdexcept>
#include <vector>

namespace lk::sim {
namespace {

// Command codes and reply codes of the board protocol.
enum Code : std::uint8_t {
    kWriteRegister8 = 2,
    kWriteRegister16 = 3,
    kReadRegister8 = 4,
    kReadRegister16 = 5,
    kGetBoardInfo = 15,
    kSetQWireClock = 24,
    kSetPortDirection = 27,
    kSetPortOutput = 28,
    kQueryCapability = 40,
    kSetHeaderMultiplex = 54,
};
constexpr std::uint8_t kReplyData8 = 0x13;
constexpr std::uint8_t kReplyData16 = 0x14;
constexpr std::uint8_t kReplyBoardInfo = 0x0F;
constexpr std::uint8_t kCapabilityCard = 0x20;

// Writes the low `bytes` bytes of value, most significant first. For example, 0x1234 with 2 gives
// 0x12 0x34.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

} // namespace

Firmware::Firmware(Board& board) : board_(board) {
    DefineRegisterCommands();
    DefineBoardCommands();
}

void Firmware::Define(std::uint8_t code, CommandParser::Command command) {
    parser_.Define(code, std::move(command));
}

void Firmware::Define(std::uint8_t code, std::size_t paramCount,
                      std::function<void(CommandParser::Params)> handler) {
    Define(code, CommandParser::Command{paramCount, std::move(handler), {}});
}

// out_ is set only while the parser runs, which is why a handler's reply goes to this call's
// output.
void Firmware::Feed(std::uint8_t byte, BoardOutput& out) {
    out_ = &out;
    parser_.Feed(byte);
    out_ = nullptr;
}

void Firmware::Restart() {
    parser_.Restart();
}

BoardOutput& Firmware::Output() {
    // A reply made outside Feed has nowhere to go.
    if (out_ == nullptr) {
        throw std::logic_error("firmware reply outside a command");
    }
    return *out_;
}

void Firmware::Reply(std::initializer_list<std::uint8_t> bytes) {
    Output().Send(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

void Firmware::DefineRegisterCommands() {
    // Register access on a header with no device (or no such header) acts as an empty one.
    Define(kWriteRegister8, 3, [this](CommandParser::Params p) {
        // The last parameter byte is passed first and the first byte second, the same order the
        // read commands use.
        board_.WriteRegister(p[2], p[0], p[1], 1);
        Reply({kFrameStart});
    });
    Define(kWriteRegister16, 4, [this](CommandParser::Params p) {
        // The value takes parameter bytes 1 and 2, high byte first. For example, 0x12 0x34 gives
        // 0x1234.
        board_.WriteRegister(p[3], p[0], CommandParser::Word(p, 1), 2);
        Reply({kFrameStart});
    });
    Define(kReadRegister8, 2, [this](CommandParser::Params p) {
        const std::uint16_t value = board_.ReadRegister(p[1], p[0], 1);
        // Only the low byte of the value read is sent back.
        Reply({kFrameStart, kReplyData8, static_cast<std::uint8_t>(value)});
    });
    Define(kReadRegister16, 2, [this](CommandParser::Params p) {
        const std::uint16_t value = board_.ReadRegister(p[1], p[0], 2);
        // The value goes out high byte first. For example, 0xBEEF is sent as 0xBE 0xEF.
        Reply({kFrameStart, kReplyData16, static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)});
    });
}

void Firmware::DefineBoardCommands() {
    Define(kGetBoardInfo, 0, [this](CommandParser::Params) {
        // The 16-byte reply is 0x7E, 0x0F, 0, the firmware version (2 then 6), a 2-byte command
        // buffer size, two 4-byte buffer word counts and a final 1. All numbers are most
        // significant byte first.
        std::vector<std::uint8_t> reply{kFrameStart, kReplyBoardInfo, 0, kFirmwareMajor,
                                        kFirmwareMinor};
        PutBigEndian(reply, kCommandBufferSize, 2);
        PutBigEndian(reply, kDataBufferWords, 4);
        PutBigEndian(reply, kFileBufferWords, 4);
        reply.push_back(1);
        Output().Send(reply);
    });
    Define(kSetQWireClock, 1, [this](CommandParser::Params p) {
        board_.SetQWireClock(p[0]);
        Reply({kFrameStart});
    });
    Define(kSetPortDirection, 3, [this](CommandParser::Params p) {
        board_.SetPortDirection(p[0], CommandParser::Word(p, 1));
        Reply({kFrameStart});
    });
    Define(kSetPortOutput, 3, [this](CommandParser::Params p) {
        board_.SetPortOutput(p[0], CommandParser::Word(p, 1));
        Reply({kFrameStart});
    });
    Define(kQueryCapability, 0, [this](CommandParser::Params) {
        // The answer is 0x20 when the board has a card and 0 when it does not.
        const std::uint8_t capability = board_.HasCard() ? kCapabilityCard : 0;
        Reply({kFrameStart, capability});
    });
    Define(kSetHeaderMultiplex, 1, [this](CommandParser::Params p) {
        // Any nonzero byte turns multiplexing on.
        board_.SetHeaderMultiplex(p[0] != 0);
        Reply({kFrameStart});
    });
}

} // namespace lk::sim
