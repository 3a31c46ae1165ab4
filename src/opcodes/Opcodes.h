// Command codes and operand kinds of the kit's script language, shared by the script compiler
// on the PC and the board's script interpreter in the simulated kit.
#pragma once

#include <cstdint>

namespace lk {

// Command codes as they travel to the board in word 0 of a command record. The codes from
// 0x1000 are compiler directives that a well-formed script never sends.
enum Opcode : std::uint32_t {
    kOpRead = 0x01,
    kOpWrite = 0x02,
    kOpFileOpenRead = 0x03,  // fopenr
    kOpFileOpenWrite = 0x04, // fopenw
    kOpFileRead = 0x05,      // filer
    kOpFileWrite = 0x06,     // filew
    kOpDisplay = 0x07,       // disp
    kOpDialog = 0x08,
    kOpClearScreen = 0x09, // cls
    kOpCopy = 0x0A,
    kOpAdd = 0x0B,
    kOpSub = 0x0C,
    kOpAnd = 0x0D,
    kOpOr = 0x0E,
    kOpXor = 0x0F,
    kOpShiftRightLogical = 0x10,    // lsr
    kOpShiftLeftLogical = 0x11,     // lsl
    kOpShiftRightArithmetic = 0x12, // asr
    kOpShiftLeftArithmetic = 0x13,  // asl
    kOpJump = 0x14,                 // jmp; jmpc with a condition uses the jump-code table
    kOpCall = 0x21,                 // jsr; jsrc with a condition uses the call-code table
    kOpReturn = 0x34,
    kOpStop = 0x35,
    kOpDecrementJumpNotZero = 0x36, // djnz
    kOpDevice = 0x37,
    kOpDelay = 0x38,
    kOpRegister = 0x39,
    kOpPortRead = 0x40,  // portr
    kOpPortWrite = 0x41, // portw
    kOpPort = 0x42,
    kOpPortConfig = 0x43, // portc
    kOpOnes = 0x44,
    kOpWaitFile = 0x45,
    kOpMicroDelay = 0x46,
    kOpSetVector = 0x47, // setvect
    kOpInterruptsOn = 0x48,
    kOpInterruptsOff = 0x49,
    kOpReturnFromInterrupt = 0x4A, // rfi
    kOpLogOn = 0x4C,
    kOpLogOff = 0x4D,
    kOpFileReadCount = 0x4E,      // filerc
    kOpFileReadToRegister = 0x4F, // filercs
    kOpBufferConfig = 0x50,       // bufcfg
    kOpBufferOpenRead = 0x51,
    kOpBufferOpenWrite = 0x52,
    kOpBufferRead = 0x53,
    kOpBufferWrite = 0x54,
    kOpBufferToFile = 0x55,
    kOpFileToBuffer = 0x56,
    kOpDialogYesNo = 0x57,
    kOpDialogEntry = 0x58,
    kOpGetDevice = 0x59,
    kOpGetPort = 0x5A,
    kOpGetTime = 0x5B,
    kOpSetTime = 0x5C,
    kOpWaitUplink = 0x5D,
    kOpSetTimer = 0x5E,
    kOpStartTimer = 0x5F,
    kOpStopTimer = 0x60,
    kOpFileClose = 0x62,    // fclose
    kOpUnrecognised = 0x64, // a line whose keyword is not in the table

    kOpIf = 0x1000,
    kOpEndIf = 0x1001,
    kOpWhile = 0x1002,
    kOpEndWhile = 0x1003,
    kOpWord = 0x1004,
    kOpBuffer = 0x1005,
    kOpEndOfScript = 0x1006, // marks the end of the command table
    kOpConst = 0x1007,
    kOpElse = 0x1008,
    kOpElseIf = 0x1009,
};

// Operand kinds. Kinds 0 to 11 reach the board in the low four bits of an operand descriptor;
// the kinds from 0x1000 live only inside the compiler until names are resolved.
enum class OperandKind : std::int32_t {
    RegisterRef = 0,
    Constant = 1,
    Variable = 2,
    Element = 3,      // name[i]: value = base location, extra = location of i
    ElementPlus = 4,  // name[i+]: as Element, then i is incremented
    ElementMinus = 5, // name[i-]: as Element, then i is decremented
    String = 6,       // value = string-table index
    Label = 7,        // value = command index
    EndOfParams = 9,
    SignedValue = 10,  // a sign before a value; always an error
    LongConstant = 11, // value = bits 0..15, extra bits 4..11 = bits 16..23 of the constant
    StarName = 0x1000, // *name
    HashName = 0x1001, // #name
    Operator = 0x2000, // a comparison token; never stored as an operand
    ConstIndexElement = 0x2001, // name[n]
};

// Operand masks: bit (1 << kind) allows a kind in that position; kOptionalOperand lets the
// position be left out.
inline constexpr std::uint32_t kOptionalOperand = 0x8000;

constexpr bool MaskAllows(std::uint32_t mask, OperandKind kind) {
    const auto k = static_cast<std::int32_t>(kind);
    return k >= 0 && k < 16 && (mask & (1u << k)) != 0;
}

// Operand descriptor word: kind in bits 0..3, the 12-bit extra in bits 4..15.
constexpr std::uint16_t OperandDescriptor(std::int32_t kind, std::int32_t extra) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(kind) & 0xFu) |
                                      ((static_cast<std::uint32_t>(extra) & 0xFFFu) << 4));
}

constexpr OperandKind DescriptorKind(std::uint16_t descriptor) {
    return static_cast<OperandKind>(descriptor & 0xFu);
}

constexpr std::uint16_t DescriptorExtra(std::uint16_t descriptor) {
    return static_cast<std::uint16_t>(descriptor >> 4);
}

// Highest data location an element's index word may have: it must fit the descriptor's 12 bits.
inline constexpr std::int32_t kMaxIndexLocation = 0xFFF;

} // namespace lk
