// The script page's six recent scripts and its working folder, kept in the settings group of
// the script page. The page's ">" menu and Select Script use it; no Qt here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lk::script {

// Where the values live (the Qt page: QSettings group "ScriptTab"; tests: a map).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> ReadString(const std::string& key) = 0;
    virtual std::optional<std::uint32_t> ReadNumber(const std::string& key) = 0;
    virtual bool WriteString(const std::string& key, const std::string& value) = 0;
    virtual bool WriteNumber(const std::string& key, std::uint32_t value) = 0;
};

struct RecentScript {
    std::string name;      // file name only
    std::string directory; // its folder, with a trailing separator
    bool operator==(const RecentScript&) const = default;
};

class RecentScripts {
public:
    static constexpr std::size_t kMaxEntries = 6;
    static constexpr int kFirstMenuId = 32772;
    static constexpr int kClearMenuId = 32771;

    explicit RecentScripts(SettingsStore& store) : store_(store) {}

    // Reads the values, writing defaults for missing ones. On failure message holds the
    // error text and the rest of the values stay at their defaults.
    bool Load(std::string& message);

    // A script was chosen: it joins the list unless it is there already (it then keeps its
    // place); a seventh pushes out the oldest. Also remembers its folder.
    void Choose(const RecentScript& script);
    // The entry behind menu item n (0 = oldest).
    const RecentScript& Entry(std::size_t n) const { return entries_[n]; }
    // Takes recent entry n as the current script; remembers its folder.
    void Take(std::size_t n);
    // Forgets the list; the stored names stay, only the count becomes 0.
    void Clear();

    std::size_t count() const { return count_; }
    const std::string& workingDirectory() const { return workingDirectory_; }
    // The menu's entries top to bottom as (id, text): newest first, then the clear command.
    std::vector<std::pair<int, std::string>> MenuItems() const;

private:
    void SaveAll();
    void SaveWorkingDirectory(const std::string& directory);

    SettingsStore& store_;
    std::array<RecentScript, kMaxEntries> entries_;
    std::size_t count_ = 0;
    std::string workingDirectory_;
};

} // namespace lk::script
