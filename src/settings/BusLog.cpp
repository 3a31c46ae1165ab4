/*
 * Records bus accesses and script start and end lines in a deque guarded by one mutex, dropping
 * the oldest entries past capacity, and turns entries into rows and CSV. AddAccess and
 * AddScriptLine stamp the current time and go through Add. Entries copies the deque under the
 * lock, so readers format a snapshot. Added counts every entry ever added; neither trimming nor
 * Clear lowers it, so a reader comparing two counts sees new entries even in a full log.
 */
#include "settings/BusLog.h"

#include "device/ReadOnlyBlock.h"
#include "settings/RegisterNames.h"
#include "text/Csv.h"

#include <cstdio>
#include <ctime>

namespace lk::settings {
namespace {

// The milliseconds are the time since the epoch modulo 1000, so 1234 ms past a second gives
// ".234".
std::string TimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()) % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis.count()));
    return text;
}

const char* EventText(BusEvent event) {
    switch (event) {
    case BusEvent::Read:
        return "Read";
    case BusEvent::Write:
        return "Write";
    case BusEvent::ScriptStart:
        return "Script start";
    case BusEvent::ScriptEnd:
        return "Script end";
    }
    // An event outside the four cases gets empty text.
    return "";
}

} // namespace

void BusLog::AddAccess(BusEvent event, std::uint8_t header, std::uint8_t address,
                       std::uint16_t value, int widthBits, bool succeeded) {
    Add({std::chrono::system_clock::now(),
         event,
         header,
         address,
         value,
         widthBits,
         succeeded,
         {}});
}

void BusLog::AddScriptLine(BusEvent event, std::string note) {
    BusLogEntry entry;
    entry.time = std::chrono::system_clock::now();
    entry.event = event;
    entry.note = std::move(note);
    Add(std::move(entry));
}

void BusLog::Add(BusLogEntry entry) {
    const std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    // Oldest entries go first until the size is back at capacity. A capacity of 0 keeps nothing,
    // yet added_ still counts the entry.
    while (entries_.size() > capacity_) {
        entries_.pop_front();
    }
    ++added_;
}

void BusLog::Clear() {
    const std::lock_guard lock(mutex_);
    // added_ is left alone, so Added keeps rising across a clear.
    entries_.clear();
}

std::vector<BusLogEntry> BusLog::Entries() const {
    const std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::uint64_t BusLog::Added() const {
    const std::lock_guard lock(mutex_);
    return added_;
}

BusLogRow RowOf(const BusLogEntry& entry, device::PageForm form) {
    BusLogRow row;
    row.time = TimeText(entry.time);
    row.access = EventText(entry.event);
    // Script lines fill only the time, access and result, and their note goes into result.
    if (entry.event == BusEvent::ScriptStart || entry.event == BusEvent::ScriptEnd) {
        row.result = entry.note;
        return row;
    }
    row.header = std::to_string(entry.header);
    row.address = AddressText(entry.address);
    row.name = RegisterName(entry.address, form);
    // A failed read brought no value back.
    if (entry.succeeded || entry.event == BusEvent::Write) {
        // widthBits / 4 hex digits: a 16-bit access shows 4 digits.
        row.value = "$" + device::HexText(entry.value, entry.widthBits / 4);
    }
    row.result = entry.succeeded ? "OK" : "Failed";
    return row;
}

std::string BusLog::ToCsv(device::PageForm form) const {
    std::string text = "Time,Header,Access,Address,Name,Value,Result\n";
    // Entries() takes the lock once, so the formatting runs outside the lock.
    for (const BusLogEntry& entry : Entries()) {
        text += CsvLine(RowOf(entry, form));
    }
    return text;
}

std::string CsvLine(const BusLogRow& row) {
    std::string line;
    for (const std::string* field :
         {&row.time, &row.header, &row.access, &row.address, &row.name, &row.value}) {
        line += text::CsvField(*field) + ",";
    }
    // The result is the last field and gets no trailing comma.
    return line + text::CsvField(row.result) + "\n";
}

} // namespace lk::settings
