/*
 * Reads and writes register settings files as ordered JSON. Writing turns each page-1 register and
 * the VCO register into an object holding each saved field's bits, keyed by FieldKey, beside the
 * composed hex value. Reading goes through Parse, which throws FileFault at the first problem;
 * SettingsFromText turns that throw into a message, so a file is taken whole or not at all. Saving
 * writes a ".partial" file and renames it over the target. FitToVariant places a file made for
 * another page form onto the current settings, field by field, and lists what found no place.
 */
#include "settings/SettingsFile.h"

#include "device/PllDividers.h"
#include "settings/RegisterNames.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace lk::settings {
namespace {

using Json = nlohmann::ordered_json;
using device::ControlKind;
using device::Encoding;
using device::FieldInfo;
using device::RegisterInfo;

// Keys of the file's JSON objects. Reading looks each one up by exact text, so changing any of
// them makes files already written unreadable.
constexpr char kPage1Key[] = "Reg 1";
constexpr char kPage2Key[] = "Reg 2";
constexpr char kPllKey[] = "PLL Dividers";
constexpr char kVcoKey[] = "VCO Control";
constexpr char kRequiredKey[] = "Required Frequency";
constexpr char kComparisonKey[] = "Comparison Frequency";
constexpr char kReferenceKey[] = "Reference Frequency";
constexpr char kPllEnabledKey[] = "PLL E/D";
constexpr char kChargePumpKey[] = "Charge Pump E/D";
constexpr char kClockKey[] = "Q-WIRE Freq";
// Longest frequency text taken from a file; the page's edits hold far less.
constexpr std::size_t kMaxFrequencyText = 64;

// Thrown while reading: the file is not taken and the message says where it went wrong.
struct FileFault {
    std::string message;
};

// The message reads "where: what", for example "settings file / header: must be 1 or 2".
[[noreturn]] void Fault(const std::string& where, const std::string& what) {
    throw FileFault{where + ": " + what};
}

// Only spaces are removed, not tabs. An empty or all-space label gives an empty string, which
// FieldKey turns into "Value".
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// A field with lowBit 4 and width 3 gives "bits 6:4"; a one-bit field at bit 2 gives "bit 2".
std::string BitsText(const FieldInfo& field) {
    if (field.width == 1) {
        return "bit " + std::to_string(field.lowBit);
    }
    return "bits " + std::to_string(field.lowBit + field.width - 1) + ":" +
           std::to_string(field.lowBit);
}

// Fields the page never lets the user set have no place in the file.
bool Saved(const FieldInfo& field) {
    // Such fields are neither written nor expected when reading, and fitting never tries to place
    // them.
    return field.encoding != Encoding::WrittenAsZero;
}

std::uint32_t FieldMask(const FieldInfo& field) {
    // All ones across the field's width, so width 3 gives 7. Reading also uses it as the largest
    // bits value a field may hold.
    return (1u << field.width) - 1;
}

// The bits the register holds for a control value.
std::uint32_t FieldBits(const FieldInfo& field, int value, std::uint8_t variantCode) {
    // EncodeField's result is shifted down by lowBit, so the file holds the field's bits starting
    // at bit 0.
    return device::EncodeField(field, value, variantCode) >> field.lowBit;
}

// The control value that writes these bits, or a fault for bits no control value writes.
int ControlValueOf(const FieldInfo& field, std::uint32_t bits, const std::string& where) {
    const std::uint32_t ones = FieldMask(field);
    switch (field.encoding) {
    // Only all zeros (enabled, control 1) or all ones (disabled, control 0) are accepted, so a
    // 2-bit field takes only 0 or 3.
    case Encoding::Inverted:
        if (bits != 0 && bits != ones) {
            Fault(where, "must be 0 (enabled) or " + std::to_string(ones) + " (disabled)");
        }
        return bits == 0 ? 1 : 0;
    // The top bit is the sign and the lower bits the magnitude around OffsetCentre. For a 4-bit
    // field, bits 1011 give magnitude 3 with the sign set, so the control value is the centre
    // minus 3.
    case Encoding::OffsetCode: {
        const int centre = device::OffsetCentre(field.width);
        const int magnitude = static_cast<int>(bits & (ones >> 1));
        const bool negative = (bits & (1u << (field.width - 1))) != 0;
        return negative ? centre - magnitude : centre + magnitude;
    }
    case Encoding::Plain:
    case Encoding::Variant16Only:
    case Encoding::WrittenAsZero:
        break;
    }
    // The other encodings hold the control value directly. Bits already fit the mask, so only the
    // control's own maximum needs checking.
    if (static_cast<int>(bits) > device::ControlMaximum(field)) {
        Fault(where, "must be at most " + std::to_string(device::ControlMaximum(field)));
    }
    return static_cast<int>(bits);
}

// Faults both when the container is not an object and when the key is absent, naming the key in
// the message.
const Json& Member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object()) {
        Fault(where, "is not a JSON object");
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        Fault(where, std::string("\"") + key + "\" is missing");
    }
    return *it;
}

std::uint32_t UnsignedMember(const Json& object, const char* key, std::uint32_t max,
                             const std::string& where) {
    const Json& value = Member(object, key, where);
    // Negative numbers, fractions and texts all fail is_number_unsigned, so each of them gets the
    // same range message.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max) {
        Fault(where + " / " + key, "must be a whole number from 0 to " + std::to_string(max));
    }
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::string TextMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    // Limits the frequency texts so a file cannot put arbitrarily long text into the page's edits.
    if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxFrequencyText) {
        Fault(where + " / " + key,
              "must be a text of at most " + std::to_string(kMaxFrequencyText) + " characters");
    }
    return value.get<std::string>();
}

// "$5A": a register value as the pages write it.
std::optional<std::uint32_t> HexValue(const std::string& text) {
    // Takes '$' followed by one to four hex digits in either case, so "$5a" gives 90. A bare "$",
    // a fifth digit or any other character gives none. With four digits at most, the value stays
    // within 16 bits.
    if (text.size() < 2 || text.size() > 5 || text[0] != '$') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

Json RegisterToJson(const RegisterInfo& info, const device::FieldValues& values,
                    std::uint8_t variantCode) {
    // Only saved fields get a key. The composed "value" is written beside them so that readers can
    // check the fields against it.
    Json fields = Json::object();
    for (std::size_t f = 0; f < info.fields.size(); ++f) {
        if (Saved(info.fields[f])) {
            fields[FieldKey(info, f)] = FieldBits(info.fields[f], values[f], variantCode);
        }
    }
    const std::uint16_t value = device::ComposeRegister(info, values, variantCode);
    return Json{{"register", AddressText(info.address)},
                {"name", info.group},
                {"value", "$" + device::HexText(value, info.widthBits / 4)},
                {"fields", std::move(fields)}};
}

// The control values of a register from its object in the file. Every field must be there and
// nothing else; a "value" beside the fields must agree with them.
device::FieldValues RegisterFromJson(const RegisterInfo& info, const Json& object,
                                     std::uint8_t variantCode, const std::string& where) {
    const Json& fields = Member(object, "fields", where);
    if (!fields.is_object()) {
        Fault(where + " / fields", "is not a JSON object");
    }
    // Starts from power-on values, so fields that are never saved keep their power-on control
    // value.
    device::FieldValues values = device::PowerOnValues(info);
    std::size_t taken = 0;
    for (std::size_t f = 0; f < info.fields.size(); ++f) {
        const FieldInfo& field = info.fields[f];
        if (!Saved(field)) {
            continue;
        }
        const std::string key = FieldKey(info, f);
        const std::uint32_t bits = UnsignedMember(fields, key.c_str(), FieldMask(field), where);
        values[f] = ControlValueOf(field, bits, std::string(where).append(" / ").append(key));
        ++taken;
    }
    // Every saved field has already been found, so a larger count means there are extra keys. The
    // loop then names the first key that belongs to no saved field.
    if (fields.size() != taken) {
        for (const auto& [key, unused] : fields.items()) {
            bool known = false;
            for (std::size_t f = 0; f < info.fields.size(); ++f) {
                known = known || (Saved(info.fields[f]) && FieldKey(info, f) == key);
            }
            if (!known) {
                Fault(where, "has no field \"" + key + "\"");
            }
        }
    }
    // "value" is optional. When present it must be a '$' hex text equal to the register composed
    // from the fields, so a plain number such as 90 is refused too.
    if (const auto it = object.find("value"); it != object.end()) {
        const auto written = it->is_string() ? HexValue(it->get<std::string>()) : std::nullopt;
        const std::uint16_t composed = device::ComposeRegister(info, values, variantCode);
        if (!written || *written != composed) {
            Fault(where, "\"value\" does not agree with the fields (they give $" +
                             device::HexText(composed, info.widthBits / 4) + ")");
        }
    }
    return values;
}

void CheckRegisterAddress(const RegisterInfo& info, const Json& object, const std::string& where) {
    const Json& address = Member(object, "register", where);
    // The text must match AddressText exactly, so a difference in case or spacing is refused as
    // well.
    if (!address.is_string() || address.get<std::string>() != AddressText(info.address)) {
        Fault(where, "\"register\" must be \"" + AddressText(info.address) + "\"");
    }
}

RegisterSettings Parse(const Json& root) {
    const std::string top = "settings file";
    // A wrong or missing format gets a message with no location, since such a file is not one of
    // these settings files at all.
    if (!root.is_object() || !root.contains("format") || root["format"] != kSettingsFormatName) {
        throw FileFault{"This is not a register settings file of this program."};
    }
    const Json& version = Member(root, "formatVersion", top);
    // Zero and negative versions are refused here. A newer version is refused next, rather than
    // being read in part.
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1) {
        Fault(top, "\"formatVersion\" must be a whole number from 1 on");
    }
    if (version.get<std::int64_t>() > kSettingsFormatVersion) {
        throw FileFault{"The file was made by a newer version of the program (format version " +
                        std::to_string(version.get<std::int64_t>()) +
                        "); this version reads format version " +
                        std::to_string(kSettingsFormatVersion) + "."};
    }
    const Json& variant = Member(root, "variant", top);
    const auto code =
        variant.is_string() ? VariantFromName(variant.get<std::string>()) : std::nullopt;
    if (!code) {
        Fault(top, "\"variant\" must be \"standard\", \"plus4\" or \"plus16\"");
    }
    // Starts from the variant's power-on settings, so anything the file does not set has a defined
    // value.
    RegisterSettings settings = PowerOnSettings(*code);
    // The bound of 2 plus the check against 0 below leave only headers 1 and 2.
    const std::uint32_t header = UnsignedMember(root, "header", 2, top);
    if (header < 1) {
        Fault(top + " / header", "must be 1 or 2");
    }
    settings.header = static_cast<std::uint8_t>(header);
    const Json& clock = Member(root, kClockKey, top);
    if (!clock.is_string()) {
        Fault(top + " / " + kClockKey, "must be a text such as \"10MHz\"");
    }
    settings.qwireClock = clock.get<std::string>();

    const Json& page1 = Member(root, kPage1Key, top);
    const auto registers = device::Page1Registers(settings.page1.form);
    // Entries are paired with the table's registers by position. The array therefore needs exactly
    // the register count of this variant's page form.
    if (!page1.is_array() || page1.size() != registers.size()) {
        Fault(kPage1Key, "must list the " + std::to_string(registers.size()) +
                             " registers of the " + *VariantName(*code) + " page");
    }
    // Table order, so the step doubler is set before the DC-offset texts that follow it.
    for (std::size_t r = 0; r < registers.size(); ++r) {
        const RegisterInfo& info = registers[r];
        const std::string where = std::string(kPage1Key) + " / " + std::string(info.group);
        CheckRegisterAddress(info, page1[r], where);
        const auto values = RegisterFromJson(info, page1[r], *code, where);
        for (std::size_t f = 0; f < values.size(); ++f) {
            device::SetFieldValue(settings.page1, {info.address, f}, values[f]);
        }
    }

    const Json& page2 = Member(root, kPage2Key, top);
    const std::string pllWhere = std::string(kPage2Key) + " / " + kPllKey;
    const Json& pll = Member(page2, kPllKey, kPage2Key);
    device::RegisterPage2State& state = settings.page2;
    state.requiredMHz = TextMember(pll, kRequiredKey, pllWhere);
    state.comparisonKHz = TextMember(pll, kComparisonKey, pllWhere);
    state.referenceMHz = TextMember(pll, kReferenceKey, pllWhere);
    // M and R are kept as decimal text, as the page's edits hold them. A value above its divider
    // maximum faults.
    state.mText = std::to_string(UnsignedMember(pll, "M", device::kMaxM, pllWhere));
    state.rText = std::to_string(UnsignedMember(pll, "R", device::kMaxR, pllWhere));
    // Only 0 or 1 is accepted for either switch.
    state.pllEnabled = UnsignedMember(pll, kPllEnabledKey, 1, pllWhere) != 0;
    state.chargePumpEnabled = UnsignedMember(pll, kChargePumpKey, 1, pllWhere) != 0;
    const RegisterInfo& vco = device::VcoControlRegister();
    const std::string vcoWhere = std::string(kPage2Key) + " / " + std::string(vco.group);
    const Json& vcoObject = Member(page2, kVcoKey, kPage2Key);
    CheckRegisterAddress(vco, vcoObject, vcoWhere);
    state.vco = RegisterFromJson(vco, vcoObject, *code, vcoWhere);
    // The frequency beside M and R follows the dividers just read.
    const device::RegisterPage2State read = state;
    TakePage2Inputs(read, state);
    return settings;
}

} // namespace

// Uses the trimmed label. When another field in the same register trims to the same label, the bit
// range is added, so two "Gain" fields at bits 3:0 and 7:4 become "Gain (bits 3:0)" and "Gain
// (bits 7:4)".
std::string FieldKey(const RegisterInfo& info, std::size_t field) {
    const FieldInfo& own = info.fields[field];
    std::string key = Trimmed(own.label);
    if (key.empty()) {
        return "Value";
    }
    for (std::size_t f = 0; f < info.fields.size(); ++f) {
        if (f != field && Trimmed(info.fields[f].label) == key) {
            return key + " (" + BitsText(own) + ")";
        }
    }
    return key;
}

std::string SettingsToText(const RegisterSettings& settings) {
    Json page1 = Json::array();
    const auto registers = device::Page1Registers(settings.page1.form);
    for (std::size_t r = 0; r < registers.size(); ++r) {
        page1.push_back(
            RegisterToJson(registers[r], settings.page1.values[r], settings.variantCode));
    }
    const device::RegisterPage2State& state = settings.page2;
    Json pll{
        {kRequiredKey, state.requiredMHz},
        {kComparisonKey, state.comparisonKHz},
        {kReferenceKey, state.referenceMHz},
        {"M", device::DividerFromText(state.mText, device::kMaxM).value_or(0)},
        {"R", device::DividerFromText(state.rText, device::kMaxR).value_or(0)},
        {kPllEnabledKey, state.pllEnabled ? 1 : 0},
        {kChargePumpKey, state.chargePumpEnabled ? 1 : 0},
    };
    // ordered_json keeps the keys in this order in the written file.
    Json root{
        {"format", kSettingsFormatName},
        {"formatVersion", kSettingsFormatVersion},
        {"variant", VariantName(settings.variantCode).value_or("standard")},
        {"header", settings.header},
        {kClockKey, settings.qwireClock},
        {kPage1Key, std::move(page1)},
        {kPage2Key, Json{{kPllKey, std::move(pll)},
                         {kVcoKey, RegisterToJson(device::VcoControlRegister(), state.vco,
                                                  settings.variantCode)}}},
    };
    // Two-space indentation and a closing newline.
    return root.dump(2) + "\n";
}

SettingsReadResult SettingsFromText(std::string_view text) {
    // With exceptions turned off, text that is not JSON or is cut short gives a discarded value
    // instead of throwing.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        return {std::nullopt,
                "The file is damaged or cut short: it does not hold complete JSON text."};
    }
    try {
        return {Parse(root), {}};
    } catch (const FileFault& fault) {
        return {std::nullopt, fault.message};
    } catch (const nlohmann::json::exception& e) {
        return {std::nullopt, std::string("The file cannot be read: ") + e.what()};
    }
}

bool SaveSettingsFile(const std::filesystem::path& path, const RegisterSettings& settings,
                      std::string& error) {
    std::filesystem::path partial = path;
    // The temporary file sits beside the target with ".partial" added to its full name, so it
    // lands on the same file system for the rename.
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << SettingsToText(settings);
        out.close();
        // Checking after close also catches a failure of the final flush.
        if (!out) {
            error = "Cannot write " + partial.string();
            std::error_code ignored;
            // The partial file is removed so that no half-written file is left behind.
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces an existing file at path. If it fails, the older file stays and the
    // partial file is removed.
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = "Cannot write " + path.string() + ": " + ec.message();
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

SettingsReadResult ReadSettingsFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, "Cannot open " + path.string()};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only bad() counts as an error, since reaching the end of the file is expected. An empty file
    // reaches SettingsFromText and is refused there as incomplete JSON.
    if (in.bad()) {
        return {std::nullopt, "Cannot read " + path.string()};
    }
    return SettingsFromText(text.str());
}

FittedSettings FitToVariant(const RegisterSettings& file, const RegisterSettings& current) {
    // Starts from current. Header, Q-WIRE clock and page-2 inputs are always taken from the file.
    FittedSettings fitted{current, {}};
    RegisterSettings& into = fitted.settings;
    into.header = file.header;
    into.qwireClock = file.qwireClock;
    TakePage2Inputs(file.page2, into.page2);
    const device::PageForm fileForm = device::FormOfVariant(file.variantCode);
    // With the same page form, page 1 is copied whole and nothing is skipped.
    if (fileForm == into.page1.form) {
        into.page1 = file.page1;
        return fitted;
    }
    const auto fileRegisters = device::Page1Registers(fileForm);
    const auto ownRegisters = device::Page1Registers(into.page1.form);
    for (std::size_t r = 0; r < fileRegisters.size(); ++r) {
        const RegisterInfo& info = fileRegisters[r];
        // FindRegister looks in the current form for the same address. If none is found, every
        // saved field of that register ends up in skipped.
        const RegisterInfo* own = device::FindRegister(ownRegisters, info.address);
        for (std::size_t f = 0; f < info.fields.size(); ++f) {
            const FieldInfo& field = info.fields[f];
            if (!Saved(field)) {
                continue;
            }
            bool placed = false;
            for (std::size_t o = 0; own != nullptr && o < own->fields.size() && !placed; ++o) {
                const FieldInfo& match = own->fields[o];
                // Position, width, control kind, encoding and maximum must all match, so a value
                // never takes on another meaning. The first such field receives the value.
                if (Saved(match) && match.lowBit == field.lowBit && match.width == field.width &&
                    match.control == field.control && match.encoding == field.encoding &&
                    device::ControlMaximum(match) == device::ControlMaximum(field)) {
                    device::SetFieldValue(into.page1, {info.address, o}, file.page1.values[r][f]);
                    placed = true;
                }
            }
            if (!placed) {
                fitted.skipped.push_back(std::string(info.group) + ": " + FieldKey(info, f));
            }
        }
    }
    return fitted;
}

} // namespace lk::settings
