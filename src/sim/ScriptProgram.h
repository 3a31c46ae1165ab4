// The script the host downloaded into the board: the command records in order and the initial
// values of data memory. The download frames fill it; each start hands it to the interpreter.
#pragma once

#include "sim/BoardSizes.h"
#include "sim/ScriptCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lk::sim {

// One command as it travels: code, then three (descriptor, value) pairs.
using CommandWords = std::array<std::uint16_t, 7>;

// Records the table holds: the script's commands and the stop the download appends to them.
inline constexpr std::size_t kCommandTableRecords = kCommandBufferSize + 1;

class ScriptProgram {
public:
    ScriptProgram();

    // Starts a new download: no commands, data memory all 0.
    void Clear();
    // A record beyond the table's size is refused; the download is then marked too large.
    void Append(const CommandWords& command);
    // A location outside data memory is refused; the download is then marked bad.
    void SetInitialValue(std::uint16_t location, std::uint16_t value);

    const std::vector<CommandWords>& Commands() const { return commands_; }
    const std::vector<std::uint16_t>& InitialData() const { return initialData_; }
    // Why the download cannot run, with the command index to report, if it cannot.
    struct Refusal {
        RunError error;
        std::uint16_t commandIndex;
    };
    std::optional<Refusal> Problem() const;

private:
    std::vector<CommandWords> commands_;
    std::vector<std::uint16_t> initialData_;
    bool tooLarge_ = false;
    bool badInitialValue_ = false;
};

} // namespace lk::sim
