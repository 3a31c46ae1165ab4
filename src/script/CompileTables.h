// The compiler's tables: command records, labels and strings of one compiled script. Filled by
// the parser and the compiler passes; read by the error walk, the image iterators, the debug
// listing and the run-time services.
#pragma once

#include "opcodes/Keywords.h"
#include "opcodes/Opcodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lk::script {

inline constexpr std::size_t kMaxOperands = 6;
// Longest names the language allows; longer ones are reported, never cut.
inline constexpr std::size_t kMaxLabelNameLength = 35;
inline constexpr std::size_t kMaxOperandNameLength = 31;
// Quoted texts keep at most this many characters.
inline constexpr std::size_t kMaxStringLength = 63;
// Value of an operand, or extra of an element, whose name was not found.
inline constexpr std::int32_t kUnresolved = -1;

struct Operand {
    OperandKind kind = OperandKind::RegisterRef;
    std::int32_t value = 0;
    std::int32_t extra = 0; // index location of an element, high bits of a long constant
    std::string refName;    // the name written in this position
    std::string indexName;  // the index variable of an element
};

struct CommandRecord {
    std::uint32_t opcode = kOpEndOfScript;
    std::array<Operand, kMaxOperands> operands{};
    int line = 0; // 1-based source line
    int condition = 0;
    int paramWordCount = 0; // two per operand, plus one for the EndOfParams marker
    std::size_t keywordIndex = 0;

    int OperandCount() const { return paramWordCount / 2; }
};

enum class LabelKind : std::int32_t {
    End = 0,
    Constant = 1,
    Variable = 2,
    Command = 7,
    Initbuf = 8, // anonymous further word of a word list
    Signed = 10, // declared with a sign: always an error
};

struct LabelRecord {
    std::string name;
    LabelKind kind = LabelKind::Command;
    std::int32_t location = 0;        // data location of a variable or list word
    std::int32_t commandLocation = 0; // command index of a command label
    int line = 0;
    std::int32_t value = 0; // constant or initial value; -1 for a word declared without one
    bool isBuffer = false;
};

// A fault found while reading the source (over-long name, stray bracket, declaration with no
// label), reported before the table checks.
struct SourceError {
    int line = 0;
    std::string message;
};

struct CompileTables {
    std::vector<CommandRecord> commands; // the compiled commands; EndOfScript follows the last
    std::vector<LabelRecord> labels;     // the terminating record of kind End is implied
    std::vector<std::string> strings;
    std::vector<SourceError> sourceErrors;
};

} // namespace lk::script
