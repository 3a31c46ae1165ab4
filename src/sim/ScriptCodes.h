// Codes around a script run on the simulated board: host frames, script messages, trace replies,
// run-time error numbers. Used by the board's script runner and interpreter.
#pragma once

#include <cstdint>

namespace lk::sim {

// Host to board.
enum HostScriptCode : std::uint8_t {
    kDownloadFirstCommand = 8,
    kDownloadCommand = 9,
    kStartScript = 10,
    kAbortScript = 11,
    kSendFileData = 12,
    kSendFileDataShort = 13,
    kDownloadInitialValue = 18,
    kResumeScript = 19,
    kReportFileOpened = 20,
    kQueryTrace = 25,
    kReadTrace = 26,
    kAcknowledgeBlock = 33,
    kAcknowledgeClose = 57,
};

// Board to host, after 0x7E.
enum BoardMessageCode : std::uint8_t {
    kOpenReadFile = 5,
    kOpenStoreFile = 6,
    kClearOutput = 7,
    kAddText = 8,
    kStoreValue = 9,
    kShowMessage = 10,
    kRequestFileData = 11,
    kScriptEnd = 12,
    kScriptError = 13,
    kTraceNone = 0x15, // QueryTrace: nothing held; ReadTrace: no more entries
    kTraceHeld = 0x16,
    kTraceEntry = 0x17,
    kStoreBlock = 24,
    kAskYesNo = 25,
    kAskEntry = 26,
    kCloseFiles = 56,
};

// First data byte of ScriptEnd.
inline constexpr std::uint8_t kEndFinished = 0;
inline constexpr std::uint8_t kEndAborted = 1;

// Most values one StoreBlock carries: the host assembles a message in 98 data bytes.
inline constexpr std::uint16_t kStoreBlockValues = 47;

// Run-time error numbers of ScriptError.
enum class RunError : std::uint8_t {
    PcOutOfRange = 1,
    InvalidOpcode = 2,
    DataIndex = 3,
    StackOverflow = 4,
    StackUnderflow = 5,
    InvalidJump = 9,
    ReadPastEndOfFile = 10,
    BufferAllocation = 13,
    BufferSpecification = 14,
    BufferWritePastEnd = 15,
    BufferReadPastEnd = 16,
    BufferNotOpenForReading = 17,
    BufferNotOpenForWriting = 18,
    UplinkTooSmall = 19,
};

} // namespace lk::sim

namespace lk::sim {

// A count handed to a script in one word: larger counts read as 0xFFFF.
inline std::uint16_t SaturatedWord(std::uint64_t count) {
    return count > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(count);
}

// Thrown inside the interpreter when a command fails with a run-time error.
struct ScriptFault {
    RunError error;
};

} // namespace lk::sim
