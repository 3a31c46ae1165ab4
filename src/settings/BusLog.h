// The bus log: every register access the window and the start-up made, and a line for the start
// and end of each script run, newest last, capped. Accesses arrive from any thread; the log
// window reads them on its own. No Qt here.
#pragma once

#include "device/RegisterTables.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace lk::settings {

enum class BusEvent : std::uint8_t { Read, Write, ScriptStart, ScriptEnd };

struct BusLogEntry {
    std::chrono::system_clock::time_point time;
    BusEvent event = BusEvent::Read;
    std::uint8_t header = 1;
    std::uint8_t address = 0;
    std::uint16_t value = 0;
    int widthBits = 8;
    bool succeeded = true;
    std::string note; // script lines: the script's name and how it ended
};

class BusLog {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    explicit BusLog(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void AddAccess(BusEvent event, std::uint8_t header, std::uint8_t address, std::uint16_t value,
                   int widthBits, bool succeeded);
    void AddScriptLine(BusEvent event, std::string note);
    void Clear();

    std::vector<BusLogEntry> Entries() const;
    // Entries ever added, so a reader sees whether anything is new.
    std::uint64_t Added() const;

    // One CSV line per entry under "Time,Header,Access,Address,Name,Value,Result".
    std::string ToCsv(device::PageForm form) const;

private:
    void Add(BusLogEntry entry);

    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<BusLogEntry> entries_;
    std::uint64_t added_ = 0;
};

// The columns of an entry as the log window and the CSV show them.
struct BusLogRow {
    std::string time; // HH:MM:SS.mmm, local time
    std::string header;
    std::string access; // "Read", "Write", "Script start", "Script end"
    std::string address;
    std::string name;
    std::string value;
    std::string result; // "OK", "Failed", or the script line's note
};
BusLogRow RowOf(const BusLogEntry& entry, device::PageForm form);
// The row as one CSV line, with its line break.
std::string CsvLine(const BusLogRow& row);

} // namespace lk::settings
