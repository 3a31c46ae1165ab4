// The board's script interpreter: runs a downloaded script on the board's own thread, reaching
// host, bus and ports through ScriptServices. The script runner loads and runs it at each start.
//
// Where the language leaves the board's behaviour open, this board does the following.
// - read/write n: n of 2 or more is a two-byte access, else one byte. A plain register operand
//   (copy *$17, x) moves the register's own width and is traced like read and write.
// - Optional operands left out count as 0 (a disp, dialog or filew value, fopenw's rate and
//   channels); the counts of bufcfg, bufread and bufwrite default to 1.
// - File values are asked for when the script needs them, up to 1000 (one host frame) at a
//   time; waitfile n asks ahead until n values wait on the board or the file has ended. The
//   count of fopenr and filerc saturates at 0xFFFF.
// - bufcfg size[, count] lays out count equal buffers in the 65536-word file memory (13 when
//   they do not fit; 14 for a zero size or count, or a buffer number outside them). bufopenw
//   empties a buffer and gives its size, bufopenr rewinds it and gives its fill; bufread b, d[, n]
//   and bufwrite b, s[, n] move n values, working d or s out afresh for each (so t[i+] walks
//   data memory). buftofile b, "fmt" sends the fill in StoreBlocks of 47 values; filetobuf b
//   fills the buffer from the read file until it is full or the file ends.
// - delay and microdelay wait real time, also with the line pacing off; gettime gives the
//   milliseconds since settime (since the start before any settime), wrapping at 16 bits.
// - settimer, starttimer, stoptimer, register, setvect, intson, intsoff, rfi: there are no
//   interrupt sources, so they do nothing (settimer still works its operand out).
// - waituplink n: error 19 above 4096 bytes; otherwise it returns at once, since every send
//   already waits for the line.
// - portr reads output pins as driven and input pins high.
// - A destination that is no place (a constant, a string) and a code that is no command
//   (djnz, the compiler's directives) give error 2; a jump target is checked when taken.
#pragma once

#include "sim/BoardSizes.h"
#include "sim/ScriptCodes.h"
#include "sim/ScriptProgram.h"
#include "sim/ScriptServices.h"
#include "sim/StaticBuffers.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lk::sim {

class ScriptInterpreter {
public:
    ScriptInterpreter();

    // Takes the downloaded script and its initial data; the rest of the state starts afresh.
    void Load(const ScriptProgram& program);

    struct Ending {
        enum class Kind { Finished, Aborted, Failed };
        Kind kind;
        RunError error; // when Failed
        std::uint16_t commandIndex;
    };
    Ending Run(ScriptServices& services);

private:
    struct Operand {
        std::uint8_t kind;
        std::uint16_t extra;
        std::uint16_t value;
    };
    struct Instruction;
    using Handler = void (ScriptInterpreter::*)(const Instruction&);
    struct Instruction {
        Handler handler;
        std::uint8_t condition; // of a conditional jump or call
        std::array<Operand, 3> operands;
    };
    // Where a value lives: a register of the current device or a data word.
    struct Place {
        bool isRegister;
        std::uint16_t at;
    };
    using DispatchTable = std::array<Handler, 256>;
    static const DispatchTable& Dispatch();
    static Handler HandlerFor(std::uint32_t opcode);

    // Operands.
    Place Locate(const Operand& operand);
    std::uint16_t Get(Place place);
    void Put(Place place, std::uint16_t value);
    std::uint32_t Fetch(const Operand& operand); // up to 24 bits for a long constant
    std::uint16_t Fetch16(const Operand& operand);
    template <typename Op> void Modify(const Instruction& command, Op op);
    // Optional operands: a position counts as written when no end marker stands at or before it.
    static bool Present(const Instruction& command, std::size_t position);
    std::uint32_t FetchOptional(const Instruction& command, std::size_t position,
                                std::uint32_t absent);
    static std::uint8_t RegisterAddress(const Operand& operand);
    static std::uint8_t StringIndex(const Operand& operand);
    std::uint32_t Now() const;

    // Messages.
    void SendMessage(std::initializer_list<std::uint8_t> bytes);
    std::uint32_t Ask(std::uint8_t code, std::uint8_t stringIndex, std::uint16_t value);
    // Asks with the second operand's value and stores the answer there.
    void AskInto(std::uint8_t code, const Instruction& command);

    // The read file: values fetched from the host ahead of the script.
    void FillReadBuffer(std::size_t wanted);
    std::uint16_t NextFileValue();
    void ForgetReadFile();

    void Jump(std::uint16_t target);
    void Call(std::uint16_t target);
    void CheckTarget(std::uint16_t target) const;

    void RegisterRead(const Instruction&);
    void RegisterWrite(const Instruction&);
    void CopyValue(const Instruction&);
    void Add(const Instruction&);
    void Subtract(const Instruction&);
    void BitAnd(const Instruction&);
    void BitOr(const Instruction&);
    void BitXor(const Instruction&);
    void ShiftRightLogical(const Instruction&);
    void ShiftLeft(const Instruction&);
    void ShiftRightArithmetic(const Instruction&);
    void CountOnes(const Instruction&);
    void JumpAlways(const Instruction&);
    void JumpIf(const Instruction&);
    void CallAlways(const Instruction&);
    void CallIf(const Instruction&);
    void Return(const Instruction&);
    void Stop(const Instruction&);
    void Display(const Instruction&);
    void ClearScreen(const Instruction&);
    void Dialog(const Instruction&);
    void DialogYesNo(const Instruction&);
    void DialogEntry(const Instruction&);
    void FileOpenRead(const Instruction&);
    void FileOpenWrite(const Instruction&);
    void FileClose(const Instruction&);
    void FileRead(const Instruction&);
    void FileReadCount(const Instruction&);
    void FileReadToRegister(const Instruction&);
    void FileWrite(const Instruction&);
    void BufferConfig(const Instruction&);
    void BufferOpenRead(const Instruction&);
    void BufferOpenWrite(const Instruction&);
    void BufferRead(const Instruction&);
    void BufferWrite(const Instruction&);
    void BufferToFile(const Instruction&);
    void FileToBuffer(const Instruction&);
    void Device(const Instruction&);
    void GetDevice(const Instruction&);
    void Port(const Instruction&);
    void PortConfig(const Instruction&);
    void PortWrite(const Instruction&);
    void PortRead(const Instruction&);
    void GetPort(const Instruction&);
    void Delay(const Instruction&);
    void MicroDelay(const Instruction&);
    void SetTime(const Instruction&);
    void GetTime(const Instruction&);
    void EvaluateOnly(const Instruction&);
    void WaitUplink(const Instruction&);
    void WaitFile(const Instruction&);
    void LogOn(const Instruction&);
    void LogOff(const Instruction&);
    void NoEffect(const Instruction&);
    void Unknown(const Instruction&);

    static Instruction Decode(const CommandWords& words);

    std::vector<Instruction> program_;
    std::vector<std::uint16_t> initialData_;
    std::array<std::uint16_t, kDataBufferWords> data_{};
    std::array<std::uint16_t, kCallStackDepth> stack_{};
    std::size_t stackDepth_ = 0;
    std::vector<std::uint16_t> readBuffer_;
    std::size_t readStart_ = 0; // first unread value
    std::size_t readEnd_ = 0;
    std::uint32_t fileValuesUnrequested_ = 0;
    StaticBuffers buffers_;

    ScriptServices* services_ = nullptr;
    std::uint32_t pc_ = 0;
    std::uint16_t current_ = 0;
    bool finished_ = false;
    std::uint8_t device_ = 1;
    std::uint8_t port_ = 1;
    ScriptServices::TimePoint start_{};
    ScriptServices::TimePoint timeBase_{};
    std::uint16_t timeAtBase_ = 0;
};

} // namespace lk::sim
