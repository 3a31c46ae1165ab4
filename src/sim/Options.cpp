// Parsing of the LK3100_SIM text into the kit's options.
#include "sim/Kit.h"

#include <array>
#include <charconv>
#include <optional>

namespace lk::sim {
namespace {

constexpr std::size_t kMaxNameLength = 8;
constexpr std::uint32_t kMaxUserAreaSize = 1024;
constexpr std::uint32_t kMaxResetAfterMs = 3'600'000;
constexpr std::string_view kResetAfterPrefix = "reset-after-";

// Strips only spaces and tabs. Text that is all blank becomes empty, so " a = 1 " ends up as "a =
// 1".
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A plain decimal number, no sign, within [0, limit].
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t limit) {
    std::uint32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes neither a sign nor leading blanks, and it fails on overflow. The ptr check
    // rejects trailing text such as "12ms". For example, "1025" against a limit of 1024 also
    // fails.
    if (text.empty() || ec != std::errc{} || ptr != end || value > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<Variant> ParseVariant(std::string_view text) {
    constexpr std::array<std::pair<std::string_view, Variant>, 4> kVariants{{
        {"standard", Variant::Standard},
        {"plus4", Variant::Plus4},
        {"plus16", Variant::Plus16},
        {"none", Variant::None},
    }};
    for (const auto& [word, variant] : kVariants) {
        // The match is exact and case-sensitive, so "Standard" is rejected.
        if (text == word) {
            return variant;
        }
    }
    return std::nullopt;
}

std::optional<bool> ParseYesNo(std::string_view text) {
    if (text == "yes") {
        return true;
    }
    if (text == "no") {
        return false;
    }
    return std::nullopt;
}

// Applies one key=value; returns an empty text on success, else what is wrong with the value.
std::string Apply(std::string_view key, std::string_view value, Options& options) {
    if (key == "header1" || key == "header2") {
        const auto variant = ParseVariant(value);
        if (!variant) {
            return "expected standard, plus4, plus16 or none";
        }
        (key == "header1" ? options.header1 : options.header2) = *variant;
    } else if (key == "name") {
        // The length is counted in bytes. An empty value is accepted and gives an empty name.
        if (value.size() > kMaxNameLength) {
            return "a board name has at most 8 characters";
        }
        options.name = std::string(value);
    } else if (key == "ua") {
        const auto size = ParseNumber(value, kMaxUserAreaSize);
        if (!size) {
            return "expected a user-area size of 0 to 1024 bytes";
        }
        options.userAreaSize = *size;
    } else if (key == "boot") {
        if (value == "ready") {
            options.boot = BootMode::Ready;
        } else if (value == "reset") {
            options.boot = BootMode::Reset;
        } else if (value.starts_with(kResetAfterPrefix)) {
            // For example, "reset-after-500" leaves "500" and gives 500 ms. "reset-after-" leaves
            // an empty text and is rejected.
            const auto ms = ParseNumber(value.substr(kResetAfterPrefix.size()), kMaxResetAfterMs);
            if (!ms) {
                return "expected reset-after-MS with MS from 0 to 3600000";
            }
            options.boot = BootMode::ResetAfter;
            // resetAfterMs is set only here. Any other boot value leaves it as it was.
            options.resetAfterMs = *ms;
        } else {
            return "expected ready, reset or reset-after-MS";
        }
    } else if (key == "card") {
        const auto card = ParseYesNo(value);
        if (!card) {
            return "expected yes or no";
        }
        options.card = *card;
    } else if (key == "pace") {
        if (value == "line") {
            options.pace = Pace::Line;
        } else if (value == "off") {
            options.pace = Pace::Off;
        } else {
            return "expected line or off";
        }
    } else {
        // A key is compared only after Trim, and the comparison is case-sensitive.
        return "unknown key (known: header1, header2, name, ua, boot, card, pace)";
    }
    return {};
}

} // namespace

bool ParseOptions(std::string_view text, Options& options, std::string& error) {
    // Parsing starts from the defaults, not from the caller's options, and a later key overrides
    // an earlier one. For example, "boot=reset,boot=ready" ends as Ready.
    Options parsed;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        // With no comma left, this item is the last one and the loop ends.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) {
            continue; // tolerate "a=1,,b=2" and a trailing comma
        }
        // Only the first '=' splits the item, so "name=a=b" gives the value "a=b", which the name
        // rule then checks.
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            error = "LK3100_SIM: \"" + std::string(item) + "\" is not key=value";
            return false;
        }
        const std::string_view key = Trim(item.substr(0, equals));
        const std::string_view value = Trim(item.substr(equals + 1));
        const std::string problem = Apply(key, value, parsed);
        if (!problem.empty()) {
            // The message names the trimmed key and value. The caller's options stay untouched on
            // any error.
            error = "LK3100_SIM: " + std::string(key) + "=" + std::string(value) + ": " + problem;
            return false;
        }
    }
    // Options are written only once every item has parsed.
    options = parsed;
    return true;
}

} // namespace lk::sim
