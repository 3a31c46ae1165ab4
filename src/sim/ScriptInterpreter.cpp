/*
 * Decodes a downloaded script into instructions bound to member handlers and runs them one at a
 * time. It reaches the host, register bus, ports and clock only through the ScriptServices pointer
 * that Run sets. Load must come before Run: it decodes every command through the shared dispatch
 * table, copies the initial data into data memory, and resets the stack, read-file window,
 * buffers, program counter and selections. Handlers resolve operands through Locate, Get, Put and
 * Fetch, which address either a register of the selected device or a word of data memory. Run-time
 * errors travel as ScriptFault and stop requests as ScriptStopped; Run catches both and turns them
 * into an Ending that names the command being executed.
 */
#include "sim/ScriptInterpreter.h"

#include "opcodes/Conditions.h"
#include "opcodes/Keywords.h"
#include "opcodes/Opcodes.h"
#include "sim/CommandParser.h"
#include "sim/TargetDevice.h"

#include <algorithm>
#include <bit>

namespace lk::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Values asked from the host at a time: one file-data frame of the host's.
constexpr std::size_t kFileRequestBlock = 1000;

// Operand kinds are kept as raw bytes, so the end marker is held here in that form for Present's
// comparisons.
constexpr std::uint8_t kKindEndOfParams = static_cast<std::uint8_t>(OperandKind::EndOfParams);

// Bits 8 to 15 only; higher bits are dropped, so 0x12345 gives 0x23.
std::uint8_t High(std::uint32_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t Low(std::uint32_t value) {
    return static_cast<std::uint8_t>(value);
}

} // namespace

// Maps one opcode to its handler, or to nullptr when no command exists for it, so Dispatch leaves
// Unknown in that slot. Both left shifts share one handler, since shifting left gives the same 16
// bits for signed and unsigned words.
ScriptInterpreter::Handler ScriptInterpreter::HandlerFor(std::uint32_t opcode) {
    using S = ScriptInterpreter;
    switch (opcode) {
    case kOpRead:
        return &S::RegisterRead;
    case kOpWrite:
        return &S::RegisterWrite;
    case kOpFileOpenRead:
        return &S::FileOpenRead;
    case kOpFileOpenWrite:
        return &S::FileOpenWrite;
    case kOpFileRead:
        return &S::FileRead;
    case kOpFileWrite:
        return &S::FileWrite;
    case kOpDisplay:
        return &S::Display;
    case kOpDialog:
        return &S::Dialog;
    case kOpClearScreen:
        return &S::ClearScreen;
    case kOpCopy:
        return &S::CopyValue;
    case kOpAdd:
        return &S::Add;
    case kOpSub:
        return &S::Subtract;
    case kOpAnd:
        return &S::BitAnd;
    case kOpOr:
        return &S::BitOr;
    case kOpXor:
        return &S::BitXor;
    case kOpShiftRightLogical:
        return &S::ShiftRightLogical;
    case kOpShiftLeftLogical:
    case kOpShiftLeftArithmetic:
        return &S::ShiftLeft;
    case kOpShiftRightArithmetic:
        return &S::ShiftRightArithmetic;
    case kOpJump:
        return &S::JumpAlways;
    case kOpCall:
        return &S::CallAlways;
    case kOpReturn:
        return &S::Return;
    case kOpStop:
        return &S::Stop;
    case kOpDevice:
        return &S::Device;
    case kOpDelay:
        return &S::Delay;
    case kOpPortRead:
        return &S::PortRead;
    case kOpPortWrite:
        return &S::PortWrite;
    case kOpPort:
        return &S::Port;
    case kOpPortConfig:
        return &S::PortConfig;
    case kOpOnes:
        return &S::CountOnes;
    case kOpWaitFile:
        return &S::WaitFile;
    case kOpMicroDelay:
        return &S::MicroDelay;
    case kOpLogOn:
        return &S::LogOn;
    case kOpLogOff:
        return &S::LogOff;
    case kOpFileReadCount:
        return &S::FileReadCount;
    case kOpFileReadToRegister:
        return &S::FileReadToRegister;
    case kOpBufferConfig:
        return &S::BufferConfig;
    case kOpBufferOpenRead:
        return &S::BufferOpenRead;
    case kOpBufferOpenWrite:
        return &S::BufferOpenWrite;
    case kOpBufferRead:
        return &S::BufferRead;
    case kOpBufferWrite:
        return &S::BufferWrite;
    case kOpBufferToFile:
        return &S::BufferToFile;
    case kOpFileToBuffer:
        return &S::FileToBuffer;
    case kOpDialogYesNo:
        return &S::DialogYesNo;
    case kOpDialogEntry:
        return &S::DialogEntry;
    case kOpGetDevice:
        return &S::GetDevice;
    case kOpGetPort:
        return &S::GetPort;
    case kOpGetTime:
        return &S::GetTime;
    case kOpSetTime:
        return &S::SetTime;
    case kOpWaitUplink:
        return &S::WaitUplink;
    case kOpSetTimer:
        return &S::EvaluateOnly;
    case kOpFileClose:
        return &S::FileClose;
    // No interrupt sources on this board: these are accepted and do nothing.
    case kOpRegister:
    case kOpSetVector:
    case kOpInterruptsOn:
    case kOpInterruptsOff:
    case kOpReturnFromInterrupt:
    case kOpStartTimer:
    case kOpStopTimer:
        return &S::NoEffect;
    default:
        return nullptr; // djnz (which no script compiles) and the compiler's directives
    }
}

// Built once on first use as a function-local static and shared by every instance. Every slot
// starts as Unknown, and each keyword with a handler overwrites its own slot. Then each
// condition's jump and call codes are bound to JumpIf and CallIf, after the keyword pass, so these
// bindings win over anything that pass wrote there.
const ScriptInterpreter::DispatchTable& ScriptInterpreter::Dispatch() {
    static const DispatchTable table = [] {
        DispatchTable t;
        t.fill(&ScriptInterpreter::Unknown);
        for (const Keyword& keyword : kKeywords) {
            // An opcode of 256 or more has no slot; Decode sends such codes to Unknown as well.
            if (keyword.opcode < t.size()) {
                if (const Handler handler = HandlerFor(keyword.opcode)) {
                    t[keyword.opcode] = handler;
                }
            }
        }
        for (int c = 0; c < kConditionCount; ++c) {
            t[JumpCode(static_cast<Condition>(c))] = &ScriptInterpreter::JumpIf;
            t[CallCode(static_cast<Condition>(c))] = &ScriptInterpreter::CallIf;
        }
        return t;
    }();
    return table;
}

// The read buffer is sized here to the file-buffer capacity, and FillReadBuffer measures free
// space against that size.
ScriptInterpreter::ScriptInterpreter() : readBuffer_(kFileBufferWords, 0) {
    program_.reserve(kCommandTableRecords);
}

// Word 0 is the opcode. Operand i takes its descriptor (kind and extra field) from word 1+2i and
// its value from word 2+2i, so operand 2 reads words 5 and 6. The condition stays 0 unless the
// opcode is a conditional jump or call code.
ScriptInterpreter::Instruction ScriptInterpreter::Decode(const CommandWords& words) {
    Instruction in{};
    const std::uint16_t opcode = words[0];
    // A bad opcode does not fail at load; it fails with InvalidOpcode only when it is executed.
    in.handler = opcode < Dispatch().size() ? Dispatch()[opcode] : &ScriptInterpreter::Unknown;
    if (const auto condition = ConditionOfJumpCode(opcode)) {
        in.condition = static_cast<std::uint8_t>(*condition);
    } else if (const auto callCondition = ConditionOfCallCode(opcode)) {
        in.condition = static_cast<std::uint8_t>(*callCondition);
    }
    for (std::size_t i = 0; i < in.operands.size(); ++i) {
        const std::uint16_t descriptor = words[1 + 2 * i];
        in.operands[i] = {static_cast<std::uint8_t>(DescriptorKind(descriptor)),
                          DescriptorExtra(descriptor), words[2 + 2 * i]};
    }
    return in;
}

// Replaces the previous program. The initial data overwrites the front of data memory, and words
// past its length keep what the last run left. InitialData must not be longer than data memory,
// since std::copy checks no bounds.
void ScriptInterpreter::Load(const ScriptProgram& program) {
    program_.clear();
    for (const CommandWords& words : program.Commands()) {
        program_.push_back(Decode(words));
    }
    std::copy(program.InitialData().begin(), program.InitialData().end(), data_.begin());
    stackDepth_ = 0;
    ForgetReadFile();
    buffers_.Reset();
    pc_ = 0;
    current_ = 0;
    finished_ = false;
    // Device and port selections restart at 1, the values a fresh instance has.
    device_ = 1;
    port_ = 1;
    timeAtBase_ = 0;
}

// Executes from pc_ until Stop sets finished_, or until a fault or stop request unwinds to the
// catch blocks. start_ anchors the microsecond timestamps Now gives register accesses. timeBase_
// anchors gettime until a settime moves it.
ScriptInterpreter::Ending ScriptInterpreter::Run(ScriptServices& services) {
    services_ = &services;
    start_ = Clock::now();
    timeBase_ = start_;
    try {
        for (;;) {
            // Set before the bounds check, so running off the end of a 10-command program reports
            // PcOutOfRange at index 10.
            current_ = static_cast<std::uint16_t>(pc_);
            if (pc_ >= program_.size()) {
                throw ScriptFault{RunError::PcOutOfRange};
            }
            // Checked before each command. FileReadToRegister repeats the check inside its loop,
            // because one command there can run for a long time.
            if (services.StopRequested()) {
                throw ScriptStopped{};
            }
            // pc_ advances before the handler runs. Jumps overwrite it, and calls push it as the
            // return address of the following command.
            const Instruction& in = program_[pc_++];
            (this->*in.handler)(in);
            if (finished_) {
                return {Ending::Kind::Finished, {}, current_};
            }
        }
    } catch (const ScriptFault& fault) {
        return {Ending::Kind::Failed, fault.error, current_};
    } catch (const ScriptStopped&) {
        return {Ending::Kind::Aborted, {}, current_};
    }
}

// --- operands ---

ScriptInterpreter::Place ScriptInterpreter::Locate(const Operand& operand) {
    // A register reference gives the low byte of its value as the register address, and a variable
    // gives its value as the data address. An element form adds the data word named by extra:
    // value 100 with that word holding 3 gives location 103. ElementPlus then leaves 4 there, and
    // ElementMinus leaves 2.
    std::uint32_t location = operand.value;
    switch (static_cast<OperandKind>(operand.kind)) {
    case OperandKind::RegisterRef:
        return {true, Low(operand.value)};
    case OperandKind::Variable:
        break;
    case OperandKind::Element:
    case OperandKind::ElementPlus:
    case OperandKind::ElementMinus: {
        // The index location has 12 bits, so it always lies inside data memory.
        std::uint16_t& index = data_[operand.extra];
        location += index;
        if (static_cast<OperandKind>(operand.kind) == OperandKind::ElementPlus) {
            // The step happens before the range check below, so the index word changes even when
            // the location then fails with DataIndex.
            ++index;
        } else if (static_cast<OperandKind>(operand.kind) == OperandKind::ElementMinus) {
            --index;
        }
        break;
    }
    default:
        throw ScriptFault{RunError::InvalidOpcode}; // not a place a value can be kept in
    }
    // The sum is 32-bit, so a location past the end of data memory fails here instead of wrapping
    // to a low address.
    if (location >= data_.size()) {
        throw ScriptFault{RunError::DataIndex};
    }
    return {false, static_cast<std::uint16_t>(location)};
}

// A register is read at the width RegisterWidth gives for its address, stamped with the
// microseconds since Run started.
std::uint16_t ScriptInterpreter::Get(Place place) {
    if (place.isRegister) {
        const auto address = static_cast<std::uint8_t>(place.at);
        return services_->ReadRegister(device_, address, RegisterWidth(address), Now());
    }
    return data_[place.at];
}

void ScriptInterpreter::Put(Place place, std::uint16_t value) {
    if (place.isRegister) {
        const auto address = static_cast<std::uint8_t>(place.at);
        services_->WriteRegister(device_, address, value, RegisterWidth(address), Now());
        return;
    }
    data_[place.at] = value;
}

// Immediate kinds give their value directly; every other kind is resolved to a place and read,
// which may read a register or step an index.
std::uint32_t ScriptInterpreter::Fetch(const Operand& operand) {
    switch (static_cast<OperandKind>(operand.kind)) {
    case OperandKind::Constant:
    case OperandKind::String:
    case OperandKind::Label:
        return operand.value;
    case OperandKind::LongConstant:
        // Bits 16 to 23 ride in bits 4 to 11 of the extra field.
        return std::uint32_t{operand.value} | (std::uint32_t{operand.extra} >> 4 & 0xFF) << 16;
    // A left-out operand reads as 0.
    case OperandKind::EndOfParams:
        return 0;
    default:
        return Get(Locate(operand));
    }
}

std::uint16_t ScriptInterpreter::Fetch16(const Operand& operand) {
    return static_cast<std::uint16_t>(Fetch(operand));
}

// Every position up to and including the asked one is scanned, so a marker at position 1 makes
// positions 1 and 2 absent.
bool ScriptInterpreter::Present(const Instruction& command, std::size_t position) {
    for (std::size_t i = 0; i <= position; ++i) {
        if (command.operands[i].kind == kKindEndOfParams) {
            return false;
        }
    }
    return true;
}

std::uint32_t ScriptInterpreter::FetchOptional(const Instruction& command, std::size_t position,
                                               std::uint32_t absent) {
    return Present(command, position) ? Fetch(command.operands[position]) : absent;
}

// Commands naming a register directly accept only a register reference; any other kind fails with
// InvalidOpcode.
std::uint8_t ScriptInterpreter::RegisterAddress(const Operand& operand) {
    if (static_cast<OperandKind>(operand.kind) != OperandKind::RegisterRef) {
        throw ScriptFault{RunError::InvalidOpcode};
    }
    return Low(operand.value);
}

// Only the low byte is taken, since a string index fills one byte in every message it goes into.
std::uint8_t ScriptInterpreter::StringIndex(const Operand& operand) {
    return Low(operand.value);
}

// Truncated to 32 bits, so the timestamp wraps after about 71.6 minutes of running.
std::uint32_t ScriptInterpreter::Now() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
}

// Operand 0 is the source and operand 1 the destination. The source is fetched first, so if both
// step the same index word, the source sees the old index. The destination is located once and
// used for both reading and writing, so its index steps only once.
template <typename Op> void ScriptInterpreter::Modify(const Instruction& command, Op op) {
    const std::uint16_t source = Fetch16(command.operands[0]);
    const Place target = Locate(command.operands[1]);
    Put(target, static_cast<std::uint16_t>(op(Get(target), source)));
}

// --- messages ---

void ScriptInterpreter::SendMessage(std::initializer_list<std::uint8_t> bytes) {
    // The span covers the initializer_list's contiguous storage, which lives until Send returns.
    services_->Send(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

std::uint32_t ScriptInterpreter::Ask(std::uint8_t code, std::uint8_t stringIndex,
                                     std::uint16_t value) {
    // Start byte, code, string index, then the value high byte first.
    const std::uint8_t message[] = {kFrameStart, code, stringIndex, High(value), Low(value)};
    // Blocks until the host's resume reply and returns the number that reply carries.
    return services_->SendAndWait(message, AwaitedReply::Resume);
}

void ScriptInterpreter::AskInto(std::uint8_t code, const Instruction& command) {
    // Located once, so the same place supplies the value shown and receives the answer; an element
    // index steps only once.
    const Place answer = Locate(command.operands[1]);
    Put(answer,
        static_cast<std::uint16_t>(Ask(code, StringIndex(command.operands[0]), Get(answer))));
}

// --- the read file ---

void ScriptInterpreter::ForgetReadFile() {
    readStart_ = 0;
    readEnd_ = 0;
    fileValuesUnrequested_ = 0;
}

// Requests values until at least wanted (capped at the buffer size) wait unread, or the file has
// nothing left. Unread values are first moved to the front to make room. Each request asks for the
// least of: the values left in the file, the free space, and the larger of the shortfall and 1000.
// So wanted 1 with 5000 left asks for 1000, given that much room.
void ScriptInterpreter::FillReadBuffer(std::size_t wanted) {
    wanted = std::min(wanted, readBuffer_.size());
    while (readEnd_ - readStart_ < wanted && fileValuesUnrequested_ > 0) {
        if (readStart_ > 0) {
            std::copy(readBuffer_.begin() + static_cast<std::ptrdiff_t>(readStart_),
                      readBuffer_.begin() + static_cast<std::ptrdiff_t>(readEnd_),
                      readBuffer_.begin());
            readEnd_ -= readStart_;
            readStart_ = 0;
        }
        const std::size_t ask =
            std::min({std::size_t{fileValuesUnrequested_}, readBuffer_.size() - readEnd_,
                      std::max(wanted - readEnd_, kFileRequestBlock)});
        bool ended = false;
        readEnd_ += services_->RequestFileData(
            std::span<std::uint16_t>(readBuffer_).subspan(readEnd_, ask), ended);
        // An ended reply zeroes the remaining count and ends the loop, however few values arrived.
        // Otherwise the whole ask counts as requested, whatever number RequestFileData returned.
        fileValuesUnrequested_ =
            ended ? 0 : fileValuesUnrequested_ - static_cast<std::uint32_t>(ask);
    }
}

// Refills only when empty and asks for one value, which FillReadBuffer widens to a full request
// block.
std::uint16_t ScriptInterpreter::NextFileValue() {
    if (readStart_ == readEnd_) {
        FillReadBuffer(1);
        if (readStart_ == readEnd_) {
            throw ScriptFault{RunError::ReadPastEndOfFile};
        }
    }
    return readBuffer_[readStart_++];
}

// --- flow ---

void ScriptInterpreter::CheckTarget(std::uint16_t target) const {
    // Targets are command indexes; one at or past the end fails with InvalidJump only when the
    // jump is taken.
    if (target >= program_.size()) {
        throw ScriptFault{RunError::InvalidJump};
    }
}

void ScriptInterpreter::Jump(std::uint16_t target) {
    CheckTarget(target);
    pc_ = target;
}

void ScriptInterpreter::Call(std::uint16_t target) {
    CheckTarget(target);
    // The target is checked first, so a bad target reports InvalidJump even when the stack is
    // full.
    if (stackDepth_ == stack_.size()) {
        throw ScriptFault{RunError::StackOverflow};
    }
    // pc_ already holds the index of the command after the call, which Return restores.
    stack_[stackDepth_++] = static_cast<std::uint16_t>(pc_);
    pc_ = target;
}

// --- commands ---

void ScriptInterpreter::RegisterRead(const Instruction& c) {
    const std::uint8_t address = RegisterAddress(c.operands[0]);
    const Place target = Locate(c.operands[1]);
    // A count of 2 or more gives a two-byte access; 0 or 1 gives one byte.
    const int bytes = Fetch(c.operands[2]) >= 2 ? 2 : 1;
    Put(target, services_->ReadRegister(device_, address, bytes, Now()));
}

void ScriptInterpreter::RegisterWrite(const Instruction& c) {
    const std::uint16_t value = Fetch16(c.operands[0]);
    const std::uint8_t address = RegisterAddress(c.operands[1]);
    const int bytes = Fetch(c.operands[2]) >= 2 ? 2 : 1;
    services_->WriteRegister(device_, address, value, bytes, Now());
}

void ScriptInterpreter::CopyValue(const Instruction& c) {
    const std::uint16_t value = Fetch16(c.operands[0]);
    Put(Locate(c.operands[1]), value);
}

void ScriptInterpreter::Add(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return d + s; });
}
void ScriptInterpreter::Subtract(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return d - s; });
}
void ScriptInterpreter::BitAnd(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return d & s; });
}
void ScriptInterpreter::BitOr(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return d | s; });
}
void ScriptInterpreter::BitXor(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return d ^ s; });
}
// Shifts by 16 or more leave nothing of a 16-bit word (but its sign, for asr).
void ScriptInterpreter::ShiftRightLogical(const Instruction& c) {
    // The word is promoted to int before shifting, and the check gives 0 for every count from 16
    // up, so large counts never reach the shift.
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return s >= 16 ? 0 : d >> s; });
}
void ScriptInterpreter::ShiftLeft(const Instruction& c) {
    // Modify's cast keeps the low 16 bits, so 0x8001 shifted by 1 gives 0x0002.
    Modify(c, [](std::uint16_t d, std::uint16_t s) { return s >= 16 ? 0 : d << s; });
}
void ScriptInterpreter::ShiftRightArithmetic(const Instruction& c) {
    Modify(c, [](std::uint16_t d, std::uint16_t s) {
        // Clamping at 15 fills the word with its sign bit for any count of 16 or more: 0x8000
        // shifted by 20 gives 0xFFFF, and 0x7FFF gives 0.
        return static_cast<std::int16_t>(d) >> std::min<int>(s, 15);
    });
}

void ScriptInterpreter::CountOnes(const Instruction& c) {
    const auto ones = static_cast<std::uint16_t>(std::popcount(Fetch16(c.operands[0])));
    Put(Locate(c.operands[1]), ones);
}

void ScriptInterpreter::JumpAlways(const Instruction& c) {
    Jump(Fetch16(c.operands[0]));
}

// Both compared values are fetched first, and the target only when the condition holds, so an
// element target steps its index only on a taken jump.
void ScriptInterpreter::JumpIf(const Instruction& c) {
    const std::uint16_t a = Fetch16(c.operands[0]);
    const std::uint16_t b = Fetch16(c.operands[1]);
    if (ConditionHolds(static_cast<Condition>(c.condition), a, b)) {
        Jump(Fetch16(c.operands[2]));
    }
}

void ScriptInterpreter::CallAlways(const Instruction& c) {
    Call(Fetch16(c.operands[0]));
}

void ScriptInterpreter::CallIf(const Instruction& c) {
    const std::uint16_t a = Fetch16(c.operands[0]);
    const std::uint16_t b = Fetch16(c.operands[1]);
    if (ConditionHolds(static_cast<Condition>(c.condition), a, b)) {
        Call(Fetch16(c.operands[2]));
    }
}

// Pops the address Call pushed; with no call outstanding, it fails with StackUnderflow.
void ScriptInterpreter::Return(const Instruction&) {
    if (stackDepth_ == 0) {
        throw ScriptFault{RunError::StackUnderflow};
    }
    pc_ = stack_[--stackDepth_];
}

// Only raises the flag; Run returns Finished right after this handler.
void ScriptInterpreter::Stop(const Instruction&) {
    finished_ = true;
}

void ScriptInterpreter::Display(const Instruction& c) {
    // A left-out value is sent as 0.
    const auto value = static_cast<std::uint16_t>(FetchOptional(c, 1, 0));
    SendMessage({kFrameStart, kAddText, StringIndex(c.operands[0]), High(value), Low(value)});
}

void ScriptInterpreter::ClearScreen(const Instruction&) {
    SendMessage({kFrameStart, kClearOutput});
}

void ScriptInterpreter::Dialog(const Instruction& c) {
    const auto value = static_cast<std::uint16_t>(FetchOptional(c, 1, 0));
    // Waits for the host to resume, but the number the reply carries is not used.
    Ask(kShowMessage, StringIndex(c.operands[0]), value);
}

void ScriptInterpreter::DialogYesNo(const Instruction& c) {
    AskInto(kAskYesNo, c);
}

void ScriptInterpreter::DialogEntry(const Instruction& c) {
    AskInto(kAskEntry, c);
}

void ScriptInterpreter::FileOpenRead(const Instruction& c) {
    ForgetReadFile();
    const std::uint8_t message[] = {kFrameStart, kOpenReadFile, StringIndex(c.operands[0]),
                                    StringIndex(c.operands[1])};
    // Blocks until the host reports the file opened; its count becomes the number of values still
    // to request.
    const std::uint32_t count = services_->SendAndWait(message, AwaitedReply::FileOpened);
    fileValuesUnrequested_ = count;
    if (Present(c, 2)) {
        // The stored count saturates: a file of 70000 values stores 0xFFFF.
        Put(Locate(c.operands[2]), SaturatedWord(count));
    }
}

void ScriptInterpreter::FileOpenWrite(const Instruction& c) {
    ForgetReadFile(); // the host closes the read file when it opens a store file
    const std::uint32_t rate = FetchOptional(c, 1, 0);
    const auto channels = static_cast<std::uint8_t>(FetchOptional(c, 2, 0));
    // The rate goes as three bytes, bits 16 to 23 first, so 44100 (0xAC44) is sent as 0x00, 0xAC,
    // 0x44.
    SendMessage({kFrameStart, kOpenStoreFile, StringIndex(c.operands[0]),
                 static_cast<std::uint8_t>(rate >> 16), High(rate), Low(rate), channels});
}

void ScriptInterpreter::FileClose(const Instruction&) {
    ForgetReadFile();
    const std::uint8_t message[] = {kFrameStart, kCloseFiles};
    // Waits for the host's acknowledgement before the script goes on.
    services_->SendAndWait(message, AwaitedReply::CloseAcknowledged);
}

void ScriptInterpreter::FileRead(const Instruction& c) {
    const std::uint16_t value = NextFileValue();
    Put(Locate(c.operands[0]), value);
}

void ScriptInterpreter::FileReadCount(const Instruction& c) {
    // Buffered but unread values plus those not yet requested, which together are the values the
    // script can still read.
    Put(Locate(c.operands[0]), SaturatedWord(readEnd_ - readStart_ + fileValuesUnrequested_));
}

void ScriptInterpreter::FileReadToRegister(const Instruction& c) {
    const std::uint8_t address = RegisterAddress(c.operands[0]);
    const std::uint16_t count = Fetch16(c.operands[1]);
    // A count of 0 writes nothing. Each value goes to the same register at that register's own
    // width.
    for (std::uint16_t i = 0; i < count; ++i) {
        if (services_->StopRequested()) {
            throw ScriptStopped{};
        }
        const std::uint16_t value = NextFileValue();
        services_->WriteRegister(device_, address, value, RegisterWidth(address), Now());
    }
}

void ScriptInterpreter::FileWrite(const Instruction& c) {
    const auto value = static_cast<std::uint16_t>(FetchOptional(c, 1, 0));
    SendMessage({kFrameStart, kStoreValue, StringIndex(c.operands[0]), High(value), Low(value)});
}

void ScriptInterpreter::BufferConfig(const Instruction& c) {
    // The size is a full fetch, so a long constant above 0xFFFF reaches Configure unchanged; the
    // buffer count defaults to 1.
    const std::uint32_t size = Fetch(c.operands[0]);
    buffers_.Configure(size, FetchOptional(c, 1, 1));
}

void ScriptInterpreter::BufferOpenRead(const Instruction& c) {
    // The fill is stored only when the script wrote a destination operand.
    const std::uint16_t held = buffers_.OpenRead(Fetch16(c.operands[0]));
    if (Present(c, 1)) {
        Put(Locate(c.operands[1]), held);
    }
}

void ScriptInterpreter::BufferOpenWrite(const Instruction& c) {
    const std::uint16_t size = buffers_.OpenWrite(Fetch16(c.operands[0]));
    if (Present(c, 1)) {
        Put(Locate(c.operands[1]), size);
    }
}

// The place is worked out afresh for every value, so buf[i+] walks through data memory.
void ScriptInterpreter::BufferRead(const Instruction& c) {
    const std::uint16_t buffer = Fetch16(c.operands[0]);
    // The count is a full fetch and defaults to 1; a count of 0 moves nothing.
    const std::uint32_t count = FetchOptional(c, 2, 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t value = buffers_.Read(buffer);
        Put(Locate(c.operands[1]), value);
    }
}

void ScriptInterpreter::BufferWrite(const Instruction& c) {
    const std::uint16_t buffer = Fetch16(c.operands[0]);
    const std::uint32_t count = FetchOptional(c, 2, 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The source is located again for each value, so s[i+] sends successive data words.
        buffers_.Write(buffer, Get(Locate(c.operands[1])));
    }
}

// Splits the fill into frames of up to 47 values and waits for the host's acknowledgement before
// each next frame. Each frame is a five-byte header (start, StoreBlock, format, count high and
// low) plus two bytes per value. So 100 values go as 47, 47 and 6, and an empty buffer sends
// nothing.
void ScriptInterpreter::BufferToFile(const Instruction& c) {
    const std::span<const std::uint16_t> values = buffers_.Contents(Fetch16(c.operands[0]));
    const std::uint8_t format = StringIndex(c.operands[1]);
    // 99 bytes: the five-byte header plus 47 two-byte values.
    std::array<std::uint8_t, 5 + 2 * kStoreBlockValues> message{};
    for (std::size_t done = 0; done < values.size();) {
        const std::size_t n = std::min<std::size_t>(kStoreBlockValues, values.size() - done);
        std::size_t at = 0;
        for (const std::uint8_t byte :
             {kFrameStart, std::uint8_t{kStoreBlock}, format, High(static_cast<std::uint32_t>(n)),
              Low(static_cast<std::uint32_t>(n))}) {
            message[at++] = byte;
        }
        for (std::size_t i = 0; i < n; ++i) {
            message[at++] = High(values[done + i]);
            message[at++] = Low(values[done + i]);
        }
        services_->SendAndWait(std::span<const std::uint8_t>(message.data(), at),
                               AwaitedReply::BlockAcknowledged);
        done += n;
    }
}

void ScriptInterpreter::FileToBuffer(const Instruction& c) {
    // Buffers hands over the words to fill and takes back how many were filled. The callback
    // drains the read buffer into them, asking the host for at most 1000 values per pass, and
    // stops short when the file ends.
    buffers_.Refill(Fetch16(c.operands[0]), [this](std::span<std::uint16_t> words) {
        std::size_t filled = 0;
        while (filled < words.size()) {
            FillReadBuffer(std::min(words.size() - filled, kFileRequestBlock));
            const std::size_t n = std::min(words.size() - filled, readEnd_ - readStart_);
            if (n == 0) {
                break; // the file has ended
            }
            std::copy_n(readBuffer_.begin() + static_cast<std::ptrdiff_t>(readStart_), n,
                        words.begin() + static_cast<std::ptrdiff_t>(filled));
            readStart_ += n;
            filled += n;
        }
        return filled;
    });
}

void ScriptInterpreter::Device(const Instruction& c) {
    // Only the low byte selects the device, so 0x0103 selects device 3.
    device_ = Low(Fetch(c.operands[0]));
}

void ScriptInterpreter::GetDevice(const Instruction& c) {
    Put(Locate(c.operands[0]), device_);
}

void ScriptInterpreter::Port(const Instruction& c) {
    // Only the low byte is kept, and the number is passed to the services without a range check
    // here.
    port_ = Low(Fetch(c.operands[0]));
}

void ScriptInterpreter::PortConfig(const Instruction& c) {
    services_->SetPortDirection(port_, Fetch16(c.operands[0]));
}

void ScriptInterpreter::PortWrite(const Instruction& c) {
    services_->SetPortOutput(port_, Fetch16(c.operands[0]));
}

void ScriptInterpreter::PortRead(const Instruction& c) {
    const Place target = Locate(c.operands[0]);
    Put(target, services_->PortInput(port_));
}

void ScriptInterpreter::GetPort(const Instruction& c) {
    Put(Locate(c.operands[0]), port_);
}

void ScriptInterpreter::Delay(const Instruction& c) {
    // Real time through WaitUntil, up to 65535 ms.
    services_->WaitUntil(Clock::now() + std::chrono::milliseconds(Fetch16(c.operands[0])));
}

void ScriptInterpreter::MicroDelay(const Instruction& c) {
    services_->WaitUntil(Clock::now() + std::chrono::microseconds(Fetch16(c.operands[0])));
}

void ScriptInterpreter::SetTime(const Instruction& c) {
    // gettime counts on from this value and this moment.
    timeAtBase_ = Fetch16(c.operands[0]);
    timeBase_ = Clock::now();
}

void ScriptInterpreter::GetTime(const Instruction& c) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - timeBase_).count();
    // The sum is truncated to 16 bits, so base 65000 plus 1000 elapsed milliseconds reads 464.
    Put(Locate(c.operands[0]), static_cast<std::uint16_t>(timeAtBase_ + elapsed));
}

// settimer: the timer only ever drives an interrupt, and there are none; its operand is still
// worked out, so an index it steps moves and a bad one is reported.
void ScriptInterpreter::EvaluateOnly(const Instruction& c) {
    Fetch(c.operands[0]);
}

// The board's sends already wait for the line, so the uplink always has its whole buffer free.
void ScriptInterpreter::WaitUplink(const Instruction& c) {
    // The full fetched count is compared, so a long constant is measured as it stands.
    if (Fetch(c.operands[0]) > kUplinkBufferBytes) {
        throw ScriptFault{RunError::UplinkTooSmall};
    }
}

void ScriptInterpreter::WaitFile(const Instruction& c) {
    // FillReadBuffer caps n at the buffer size and stops early when the file ends, so this raises
    // no error.
    FillReadBuffer(Fetch16(c.operands[0]));
}

void ScriptInterpreter::LogOn(const Instruction&) {
    services_->SetLogging(true);
}

void ScriptInterpreter::LogOff(const Instruction&) {
    services_->SetLogging(false);
}

void ScriptInterpreter::NoEffect(const Instruction&) {}

void ScriptInterpreter::Unknown(const Instruction&) {
    // Bound to every dispatch slot that has no command.
    throw ScriptFault{RunError::InvalidOpcode};
}

} // namespace lk::sim
