// The script page's settings group "ScriptTab" in the program's QSettings, as the store of
// its recent scripts. Created by the script page.
#pragma once

#include "script/RecentScripts.h"

#include <QSettings>

namespace lk {

class ScriptSettings : public script::SettingsStore {
public:
    ScriptSettings();

    // False when the settings cannot be opened for writing.
    bool Usable() const;

    std::optional<std::string> ReadString(const std::string& key) override;
    std::optional<std::uint32_t> ReadNumber(const std::string& key) override;
    bool WriteString(const std::string& key, const std::string& value) override;
    bool WriteNumber(const std::string& key, std::uint32_t value) override;

private:
    bool Write(const std::string& key, const QVariant& value);

    QSettings settings_;
};

} // namespace lk
