// The compiled script image as the board receives it: command records of 16-bit words and the
// initial values of data words. Read out by the script page for the download.
#pragma once

#include "script/CompileTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lk::script {

// Words of one command: the code, then a (descriptor, value) pair for each of the six operand
// positions. The board takes the first kCommandImageSentWords of them.
inline constexpr std::size_t kCommandImageWords = 13;
inline constexpr std::size_t kCommandImageSentWords = 7;

struct CommandImage {
    std::array<std::uint16_t, kCommandImageWords> words{};

    bool operator==(const CommandImage&) const = default;
};

struct InitialValue {
    std::uint16_t location = 0;
    std::uint16_t value = 0;

    bool operator==(const InitialValue&) const = default;
};

CommandImage MakeCommandImage(const CommandRecord& command);

// The record sent after the initial values: stop, all operand words 0.
CommandImage ClosingStopImage();

// The initial value of a label when it has one to download: a Variable or Initbuf label whose
// value is not 0 (a word declared without a value is sent as 0xFFFF).
std::optional<InitialValue> InitialValueOf(const LabelRecord& label);

} // namespace lk::script
