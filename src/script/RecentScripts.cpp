/*
 * Keeps the recent-scripts list and the scripts' working directory in a key-value store. Load
 * reads every slot and creates any missing key with an empty value. Choose and Take update the
 * working directory, and Choose also extends the list. MenuItems turns the list into menu entries,
 * newest first. Only the first count_ slots are in use, but SaveAll writes back every slot and the
 * count.
 */
#include "script/RecentScripts.h"

#include <algorithm>

namespace lk::script {

namespace {

constexpr char kCountKey[] = "FileCount";
constexpr char kWorkingDirectoryKey[] = "WorkingDirectoryScripts";

std::string NameKey(std::size_t n) {
    return "RecentFileName" + std::to_string(n);
}
std::string DirectoryKey(std::size_t n) {
    return "RecentFileDirectory" + std::to_string(n);
}

} // namespace

bool RecentScripts::Load(std::string& message) {
    // A missing key is created empty and still counts as loaded. Only a failed write stops Load,
    // and then message is set.
    const auto loadString = [&](const std::string& key, std::string& value) {
        if (const auto stored = store_.ReadString(key)) {
            value = *stored;
            return true;
        }
        if (!store_.WriteString(key, "")) {
            message = "Error - Cannot create registry entry";
            return false;
        }
        return true;
    };
    for (std::size_t n = 0; n < kMaxEntries; ++n) {
        if (!loadString(DirectoryKey(n), entries_[n].directory) ||
            !loadString(NameKey(n), entries_[n].name)) {
            return false;
        }
    }
    if (const auto count = store_.ReadNumber(kCountKey)) {
        // A count beyond the list (a hand-edited setting) must not reach past it.
        count_ = std::min<std::size_t>(*count, kMaxEntries);
    } else if (!store_.WriteNumber(kCountKey, 0)) {
        message = "Error - Cannot create registry entry";
        return false;
    }
    return loadString(kWorkingDirectoryKey, workingDirectory_);
}

void RecentScripts::SaveWorkingDirectory(const std::string& directory) {
    workingDirectory_ = directory;
    store_.WriteString(kWorkingDirectoryKey, directory);
}

void RecentScripts::SaveAll() {
    for (std::size_t n = 0; n < kMaxEntries; ++n) {
        store_.WriteString(NameKey(n), entries_[n].name);
        store_.WriteString(DirectoryKey(n), entries_[n].directory);
    }
    store_.WriteNumber(kCountKey, static_cast<std::uint32_t>(count_));
}

void RecentScripts::Choose(const RecentScript& script) {
    SaveWorkingDirectory(script.directory);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    // A script already in the list only changes the working directory, and its position stays the
    // same.
    if (std::find(entries_.begin(), end, script) != end) {
        return;
    }
    if (count_ < kMaxEntries) {
        entries_[count_++] = script;
    } else {
        // When the list is full, the oldest entry in slot 0 is dropped and the rest shift down by
        // one, so the new script goes into the last slot.
        std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
        entries_.back() = script;
    }
    SaveAll();
}

void RecentScripts::Take(std::size_t n) {
    if (n < count_) {
        SaveWorkingDirectory(entries_[n].directory);
    }
}

void RecentScripts::Clear() {
    count_ = 0;
    // Only the count is reset. The old names stay in their slots and in the store until a later
    // SaveAll overwrites them.
    store_.WriteNumber(kCountKey, 0);
}

std::vector<std::pair<int, std::string>> RecentScripts::MenuItems() const {
    std::vector<std::pair<int, std::string>> items;
    for (std::size_t n = count_; n-- > 0;) {
        // The menu id is kFirstMenuId plus the slot index, so items are listed newest first while
        // each id still tells its slot.
        items.emplace_back(kFirstMenuId + static_cast<int>(n), entries_[n].name);
    }
    items.emplace_back(kClearMenuId, "Clear Recent Files List");
    return items;
}

} // namespace lk::script
