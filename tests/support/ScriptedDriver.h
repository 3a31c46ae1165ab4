// A driver table for protocol tests: it checks each write against the bytes a test expects,
// plays the reply the test gave for it, records every call, and fails on request. Reads
// never block: a waiting read that lacks bytes returns at once, as if its time-out passed.
// Time is the driver's own clock in milliseconds: it moves when a read waits out its time-out
// and when a test advances it (from the board's sleep function), so late replies need no sleep.
#pragma once

#include "link/D2xx.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lk::test {

using Bytes = std::vector<std::uint8_t>;

struct ScriptedStep {
    Bytes expectedWrite;
    Bytes reply;
    unsigned replyAfterMs = 0; // the reply arrives this long after the write
};

// Bytes that reach the receive queue once the driver's clock reaches `atMs`.
struct LateBytes {
    std::uint64_t atMs = 0;
    Bytes bytes;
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
    std::deque<LateBytes> late; // in order of arrival
    std::uint64_t nowMs = 0;
    int timedOutReads = 0;

    bool acceptAnyWrite = false; // take writes without expectations (bulk transfers)
    Bytes replyToAnyWrite;       // with acceptAnyWrite: what each such write is answered with
    // With acceptAnyWrite: replies to frames by their command code (the byte after 0x7E).
    std::map<std::uint8_t, std::deque<Bytes>> replyToCode;

    // --- failure knobs ---
    int failWriteNumber = -1;              // this write (0-based) returns an error
    int shortWriteNumber = -1;             // this write reports one byte fewer
    std::set<std::uint8_t> failFrameCodes; // writes of frames with these command codes fail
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

    // The next write must be exactly these bytes; then reply becomes readable, at once or
    // replyAfterMs later on the driver's clock.
    void Expect(Bytes write, Bytes reply = {}, unsigned replyAfterMs = 0);
    // Bytes that arrive this long from now on the driver's clock.
    void ArriveLater(std::uint64_t afterMs, const Bytes& bytes);
    // Moves the driver's clock on; what is due arrives.
    void Advance(unsigned ms);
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
