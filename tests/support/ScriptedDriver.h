// A driver table for protocol tests: it checks each write against the bytes a test expects,
// plays the reply the test gave for it, records every call, and fails on request. Reads
// never block: a waiting read that lacks bytes returns at once, as if its time-out passed.
#pragma once

#include "link/D2xx.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lk::test {

using Bytes = std::vector<std::uint8_t>;

struct ScriptedStep {
    Bytes expectedWrite;
    Bytes reply;
};

// Everything a test sets up and reads back; Reset() restores it.
struct ScriptedState {
    // --- what happened ---
    std::vector<std::string> calls;     // entry point names in call order
    std::vector<std::string> arguments; // beside each call: its arguments, comma-separated
    Bytes written;                      // every byte written
    std::vector<Bytes> writes;          // each write
    std::vector<std::string> mismatches;
    std::deque<std::uint8_t> rx;
    std::deque<ScriptedStep> steps;
    int timedOutReads = 0;

    bool acceptAnyWrite = false; // take writes without expectations (bulk transfers)
    Bytes replyToAnyWrite;       // with acceptAnyWrite: what each such write is answered with
    // With acceptAnyWrite: replies to frames by their command code (the byte after 0x7E).
    std::map<std::uint8_t, std::deque<Bytes>> replyToCode;

    // --- failure knobs ---
    int failWriteNumber = -1;  // this write (0-based) returns an error
    int shortWriteNumber = -1; // this write reports one byte fewer
    bool failReads = false;
    bool failStatus = false;
    bool failOpen = false;
    std::string failCall; // any entry point of this name returns an error

    // --- the bridge's EEPROM ---
    Bytes userArea;
    FtStatus userAreaReadStatus = kFtOk;
    FtStatus userAreaWriteStatus = kFtOk;
    FtStatus eepromReadStatus = kFtOk;

    // --- settings made ---
    FtDword baudRate = 0;
    FtDword readTimeout = 0;
    FtDword writeTimeout = 0;
};

class ScriptedDriver : public ScriptedState {
public:
    ScriptedDriver() = default;
    // The table's entry points are plain functions, so the driver they reach is global.
    static ScriptedDriver& Instance();
    static DriverTable Table();

    void Reset();

    // The next write must be exactly these bytes; then reply becomes readable.
    void Expect(Bytes write, Bytes reply = {});
    // Bytes already waiting before anything is written (stale data).
    void Preload(const Bytes& bytes);
    void ClearCalls();
    // The arguments of every call of this entry point, in call order.
    std::vector<std::string> ArgumentsOf(const std::string& name);

    // The run thread and the user-interface thread both call the driver.
    std::recursive_mutex mutex;
};

inline ScriptedDriver& Scripted() {
    return ScriptedDriver::Instance();
}

} // namespace lk::test
