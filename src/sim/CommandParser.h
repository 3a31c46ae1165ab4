// Splits the byte stream the firmware receives into command frames (0x7E, code, parameters)
// and hands each complete frame to the handler registered for its code. The firmware fills
// the table; codes without an entry are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lk::sim {

class CommandParser {
public:
    using Params = std::span<const std::uint8_t>;
    struct Command {
        std::size_t paramCount = 0; // fixed parameter bytes after the code
        std::function<void(Params)> handler;
        // For frames whose length is given inside them: how many more bytes follow the fixed
        // parameters, judged from those parameters. Empty for fixed-length frames.
        std::function<std::size_t(Params)> extraCount;
    };

    // The 16-bit word at `at`, most significant byte first, as frames carry numbers.
    static std::uint16_t Word(Params params, std::size_t at) {
        return static_cast<std::uint16_t>(params[at] << 8 | params[at + 1]);
    }

    void Define(std::uint8_t code, Command command);
    bool Defined(std::uint8_t code) const;
    void Feed(std::uint8_t byte);
    // Back to waiting for a frame start.
    void Restart();

private:
    enum class State { Idle, Code, Params };

    void Collected();

    std::array<Command, 256> commands_{};
    State state_ = State::Idle;
    const Command* current_ = nullptr;
    std::vector<std::uint8_t> params_;
    std::size_t wanted_ = 0;
    bool extraAdded_ = false;
};

inline constexpr std::uint8_t kFrameStart = 0x7E;

} // namespace lk::sim
