// The register settings file: JSON that names every field as the pages label it and holds the
// bits the register holds, with the variant it was made for and a format version. Reading
// checks the whole file before anything is taken over; a file of another form of the pages is
// fitted field by field. The window's Save/Load and the command line's apply use it.
#pragma once

#include "settings/RegisterSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::settings {

inline constexpr char kSettingsFormatName[] = "LS5520KT register settings";
inline constexpr int kSettingsFormatVersion = 1;
// File name filter of the settings dialogs and the extension Save adds.
inline constexpr char kSettingsExtension[] = ".lks.json";

struct SettingsReadResult {
    std::optional<RegisterSettings> settings; // none: error says why
    std::string error;
};

std::string SettingsToText(const RegisterSettings& settings);
// Every field of the file is checked first; a damaged, truncated, foreign or newer file gives
// no settings and a message.
SettingsReadResult SettingsFromText(std::string_view text);

// Writes beside the target first and replaces it only when complete, so a failed save never
// destroys an older file. False with a message on failure.
bool SaveSettingsFile(const std::filesystem::path& path, const RegisterSettings& settings,
                      std::string& error);
SettingsReadResult ReadSettingsFile(const std::filesystem::path& path);

struct FittedSettings {
    RegisterSettings settings;
    // The file's fields the other form has no place for, as "Group: Field".
    std::vector<std::string> skipped;
};

// The file's settings placed on pages of the current variant. Fields both forms share (same
// register, same bits, same kind of control) are taken; the rest of `current` stays as it is.
FittedSettings FitToVariant(const RegisterSettings& file, const RegisterSettings& current);

// The key of a field in the file: its label, unique within its register.
std::string FieldKey(const device::RegisterInfo& info, std::size_t field);

} // namespace lk::settings
