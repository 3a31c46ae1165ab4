/*
 * Reads and writes recent-script settings as strings and unsigned numbers in QSettings, inside the
 * "ScriptTab" group that the constructor opens once, so every key is relative to it. Each write is
 * synced at once and reports whether the store stayed free of errors.
 */
#include "gui/ScriptSettings.h"

namespace lk {

namespace {
QString Key(const std::string& key) {
    return QString::fromStdString(key);
}
} // namespace

ScriptSettings::ScriptSettings() : settings_(QStringLiteral("Tarvo"), QStringLiteral("LS3100")) {
    settings_.beginGroup(QStringLiteral("ScriptTab"));
}

bool ScriptSettings::Usable() const {
    return settings_.status() == QSettings::NoError && settings_.isWritable();
}

std::optional<std::string> ScriptSettings::ReadString(const std::string& key) {
    const QVariant value = settings_.value(Key(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // Names are kept as the bytes of the file system's names.
    return value.toString().toStdString();
}

std::optional<std::uint32_t> ScriptSettings::ReadNumber(const std::string& key) {
    const QVariant value = settings_.value(Key(key));
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // A missing key gives an invalid QVariant, and a stored value that is not an unsigned number
    // fails toUInt; both read as no value.
    if (!value.isValid() || !ok) {
        return std::nullopt;
    }
    return number;
}

bool ScriptSettings::Write(const std::string& key, const QVariant& value) {
    settings_.setValue(Key(key), value);
    // Syncing here lets the status that follows report the result of this write.
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

bool ScriptSettings::WriteString(const std::string& key, const std::string& value) {
    return Write(key, QString::fromStdString(value));
}

bool ScriptSettings::WriteNumber(const std::string& key, std::uint32_t value) {
    return Write(key, value);
}

} // namespace lk
