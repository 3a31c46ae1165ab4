// The board's firmware once booted: the command table by code, with the parameter count and
// handler of each command, and the replies. The board feeds it every byte from the host.
// Further commands (script download and run, trace) are added to the same table with Define.
#pragma once

#include "sim/BoardOutput.h"
#include "sim/CommandParser.h"

#include <cstdint>

namespace lk::sim {

class Board;

class Firmware {
public:
    explicit Firmware(Board& board);

    void Feed(std::uint8_t byte, BoardOutput& out);
    // A board reset: the firmware stops and forgets any half-received frame.
    void Restart();
    // Adds or replaces a command; its handler replies through Output().
    void Define(std::uint8_t code, CommandParser::Command command);
    // A command with a fixed number of parameter bytes.
    void Define(std::uint8_t code, std::size_t paramCount,
                std::function<void(CommandParser::Params)> handler);
    // Where the command being handled sends its reply.
    BoardOutput& Output();

private:
    void DefineRegisterCommands();
    void DefineBoardCommands();
    void Reply(std::initializer_list<std::uint8_t> bytes);

    Board& board_;
    CommandParser parser_;
    BoardOutput* out_ = nullptr;
};

} // namespace lk::sim
