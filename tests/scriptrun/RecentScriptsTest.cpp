// The recent-scripts list and its stored values.
#include "script/RecentScripts.h"

#include <gtest/gtest.h>
#include <map>

namespace lk::script {
namespace {

// MapStore keeps values in maps. With failWrites set, a write is still stored, and only its return
// value reports failure.
class MapStore : public SettingsStore {
public:
    std::optional<std::string> ReadString(const std::string& key) override {
        const auto found = strings.find(key);
        return found == strings.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::uint32_t> ReadNumber(const std::string& key) override {
        const auto found = numbers.find(key);
        return found == numbers.end() ? std::nullopt : std::optional(found->second);
    }
    bool WriteString(const std::string& key, const std::string& value) override {
        strings[key] = value;
        return !failWrites;
    }
    bool WriteNumber(const std::string& key, std::uint32_t value) override {
        numbers[key] = value;
        return !failWrites;
    }
    std::map<std::string, std::string> strings;
    std::map<std::string, std::uint32_t> numbers;
    bool failWrites = false;
};

// Script n is named "sn.pes" in the "/scripts/" folder, so entries differ only by number.
RecentScript Script(int n) {
    return {"s" + std::to_string(n) + ".pes", "/scripts/"};
}

// Loading an empty store writes 13 default strings and a FileCount of 0. The menu then holds only
// the clear item, 32771.
TEST(RecentScripts, FirstLoadWritesTheDefaults) {
    MapStore store;
    RecentScripts recent(store);
    std::string message;
    ASSERT_TRUE(recent.Load(message));
    EXPECT_EQ(store.strings.size(), 13u);
    EXPECT_EQ(store.numbers.at("FileCount"), 0u);
    EXPECT_EQ(recent.MenuItems(),
              (std::vector<std::pair<int, std::string>>{{32771, "Clear Recent Files List"}}));
}

// Of seven scripts chosen, six are kept. Menu ids run newest first, from 32777 for s7 down to
// 32772 for s2, with the clear item last. The stored slot 0 holds the oldest kept entry, s2.
TEST(RecentScripts, SeventhScriptDropsTheOldestAndTheMenuListsNewestFirst) {
    MapStore store;
    RecentScripts recent(store);
    std::string message;
    ASSERT_TRUE(recent.Load(message));
    for (int n = 1; n <= 7; ++n) {
        recent.Choose(Script(n));
    }
    EXPECT_EQ(recent.count(), 6u);
    const auto items = recent.MenuItems();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items.front(), (std::pair<int, std::string>{32777, "s7.pes"}));
    EXPECT_EQ(items[5], (std::pair<int, std::string>{32772, "s2.pes"}));
    EXPECT_EQ(items.back().first, 32771);
    EXPECT_EQ(store.strings.at("RecentFileName0"), "s2.pes");
}

// The inner scope ends the first list, so the reload sees only what reached the store. Choosing s1
// again leaves three entries with s1 still at index 0. The working directory is that of the last
// script chosen, and Take(0) stores s1's folder back.
TEST(RecentScripts, ChosenAgainKeepsItsPlaceAndValuesPersist) {
    MapStore store;
    {
        RecentScripts recent(store);
        std::string message;
        ASSERT_TRUE(recent.Load(message));
        recent.Choose(Script(1));
        recent.Choose(Script(2));
        recent.Choose(Script(1));
        recent.Choose({"other.pes", "/elsewhere/"});
    }
    RecentScripts reloaded(store);
    std::string message;
    ASSERT_TRUE(reloaded.Load(message));
    EXPECT_EQ(reloaded.count(), 3u);
    EXPECT_EQ(reloaded.Entry(0), Script(1));
    EXPECT_EQ(reloaded.workingDirectory(), "/elsewhere/");
    reloaded.Take(0);
    EXPECT_EQ(store.strings.at("WorkingDirectoryScripts"), "/scripts/");
}

// Clear sets FileCount to 0 and leaves only the clear item in the menu, but the stored names stay
// in place.
TEST(RecentScripts, ClearKeepsTheNamesButEmptiesTheMenu) {
    MapStore store;
    RecentScripts recent(store);
    std::string message;
    ASSERT_TRUE(recent.Load(message));
    recent.Choose(Script(1));
    recent.Clear();
    EXPECT_EQ(recent.MenuItems().size(), 1u);
    EXPECT_EQ(store.numbers.at("FileCount"), 0u);
    EXPECT_EQ(store.strings.at("RecentFileName0"), "s1.pes");
}

// A stored count of 1000 is limited to six entries and seven menu items. When writes fail, Load
// returns false and sets the registry error message.
TEST(RecentScripts, BadStoredCountAndFailingStore) {
    MapStore store;
    store.numbers["FileCount"] = 1000;
    RecentScripts recent(store);
    std::string message;
    ASSERT_TRUE(recent.Load(message));
    EXPECT_EQ(recent.count(), 6u);
    EXPECT_EQ(recent.MenuItems().size(), 7u);

    MapStore failing;
    failing.failWrites = true;
    RecentScripts broken(failing);
    EXPECT_FALSE(broken.Load(message));
    EXPECT_EQ(message, "Error - Cannot create registry entry");
}

} // namespace
} // namespace lk::script
