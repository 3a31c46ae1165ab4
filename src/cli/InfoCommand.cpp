// lk3100 info: starts the kit and reports the board and the device found on each header.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "kit/HexText.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

// An empty header reads all ones.
constexpr std::uint8_t kEmptyHeaderValue = 0xFF;

// The checks go in order. An unread header gives "unread". A value of $FF gives "none" whatever
// its code. Otherwise the code decides, and any code other than plus4 or plus16 counts as
// "standard".
std::string VariantName(const HeaderReading& reading) {
    if (!reading.read) {
        return "unread";
    }
    if (reading.value == kEmptyHeaderValue) {
        return "none";
    }
    switch (reading.code) {
    case kPlus4Variant:
        return "plus4";
    case kPlus16Variant:
        return "plus16";
    default:
        return "standard";
    }
}

// The same code mapping without the unread and empty cases, used for the variant the kit chose.
std::string VariantCodeName(std::uint8_t code) {
    return code == kPlus4Variant ? "plus4" : code == kPlus16Variant ? "plus16" : "standard";
}

// Kit() starts the kit here unless an earlier chained command already did. Both headers 1 and 2
// are always reported.
void ShowInfo(Context& context) {
    KitSession& kit = context.Kit();
    const BoardInfo& info = kit.Info();
    // Joins the two numbers with a dot, e.g. major 2 and minor 5 give "2.5".
    const std::string firmware =
        std::to_string(info.firmwareMajor) + "." + std::to_string(info.firmwareMinor);
    if (context.Json()) {
        nlohmann::json headers = nlohmann::json::array();
        // Both output forms walk the same two headers, so JSON and text list them alike.
        for (std::uint8_t header = 1; header <= 2; ++header) {
            const HeaderReading& reading = kit.Header(header);
            headers.push_back({{"header", header},
                               {"d2", reading.value},
                               {"variant", VariantName(reading)},
                               {"variantCode", reading.code}});
        }
        Context::PrintJson({{"boardName", kit.Board().BoardName()},
                            {"firmware", firmware},
                            {"commandBuffer", info.commandBufferSize},
                            {"dataBuffer", info.dataBufferSize},
                            {"fileBuffer", info.fileBufferSize},
                            {"cardPresent", kit.CardPresent()},
                            {"headers", headers},
                            {"variant", VariantCodeName(kit.VariantCode())},
                            {"variantCode", kit.VariantCode()}});
        return;
    }
    std::cout << "Board name:       " << kit.Board().BoardName() << '\n'
              << "Firmware:         " << firmware << '\n'
              << "Command buffer:   " << info.commandBufferSize << " commands\n"
              << "Data buffer:      " << info.dataBufferSize << " words\n"
              << "File buffer:      " << info.fileBufferSize << " words\n"
              << "Memory card:      " << (kit.CardPresent() ? "present" : "none") << '\n';
    for (std::uint8_t header = 1; header <= 2; ++header) {
        const HeaderReading& reading = kit.Header(header);
        // int{header} prints the uint8_t as a number rather than as a character.
        std::cout << "Header " << int{header} << ":         " << VariantName(reading) << " ($D2 = $"
                  << PadHexString(ValueToHexString(reading.value), false) << ")\n";
    }
    std::cout << "Variant in use:   " << VariantCodeName(kit.VariantCode()) << '\n';
}

// Takes no options of its own beyond the shared ones.
void AddInfo(CLI::App& app, Context& context) {
    CLI::App* command = app.add_subcommand(
        "info", "Start the kit and report the board name, firmware version, buffer sizes, "
                "memory card and the device variant found on each header");
    context.QueueWhenGiven(*command, [&context] { ShowInfo(context); });
}

} // namespace

LK_CLI_COMMAND("info", AddInfo)

} // namespace lk::cli
