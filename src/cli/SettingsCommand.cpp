// lk3100 settings apply FILE: writes a register settings file to the device as the window's
// Load followed by Write All does. lk3100 settings export-script FILE: the script that writes
// the same, for a test sequencer's own scripts; it needs no kit.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "kit/RegisterTransfer.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFile.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

// Holds the options of both settings subcommands; output is only registered on export-script. A
// header of 0 keeps the file's header, and the options allow only 1 or 2.
struct SettingsArguments {
    std::string file;
    std::uint8_t header = 0; // 0: the header the file names
    std::string output;
};

// A file that cannot be read or parsed ends the command with a file-error exit carrying the
// reader's own message.
settings::RegisterSettings ReadOrFail(const std::string& file) {
    settings::SettingsReadResult read = settings::ReadSettingsFile(file);
    if (!read.settings) {
        throw CommandFailure(kExitFileError, read.error);
    }
    return *read.settings;
}

// Steps of Write All, or the reason there are none.
std::vector<settings::WriteStep> StepsOrFail(const settings::RegisterSettings& wanted,
                                             const std::string& file) {
    // WriteAllSteps gives none when the file's M and R texts yield no dividers in range, and that
    // is the only reason this function throws.
    const auto steps = settings::WriteAllSteps(wanted);
    if (!steps) {
        throw CommandFailure(kExitFileError,
                             file + ": its M and R texts hold no PLL dividers in range");
    }
    return *steps;
}

// Needs the kit, because the file is fitted to the connected device's variant. The steps are then
// sent one at a time, each followed by its settle time, and a JSON summary is printed only when
// JSON output is on.
void Apply(Context& context, const SettingsArguments& arguments) {
    const settings::RegisterSettings file = ReadOrFail(arguments.file);
    KitSession& kit = context.Kit();
    settings::RegisterSettings wanted = file;
    std::vector<std::string> skipped;
    // A file saved for the other variant is mapped onto that device's power-on settings. Fields
    // the device lacks are dropped, listed in skipped and each named on stderr.
    if (file.variantCode != kit.VariantCode()) {
        settings::FittedSettings fitted =
            settings::FitToVariant(file, settings::PowerOnSettings(kit.VariantCode()));
        wanted = std::move(fitted.settings);
        skipped = std::move(fitted.skipped);
        for (const std::string& field : skipped) {
            std::cerr << "lk3100: " << arguments.file << ": skipped " << field
                      << " (the fitted device has no such field)\n";
        }
    }
    // The override is applied after fitting, so an explicit --header wins over both the file's
    // header and the power-on one.
    if (arguments.header != 0) {
        wanted.header = arguments.header;
    }
    nlohmann::json writes = nlohmann::json::array();
    for (const settings::WriteStep& step : StepsOrFail(wanted, arguments.file)) {
        // A failed send stops at that step through CommunicationFailed, so the writes after it are
        // never sent.
        if (!SendRegisterWrite(context.Board(), step.write, wanted.header)) {
            Context::CommunicationFailed();
        }
        // A step with no settle time goes straight on to the next write.
        if (step.settleAfter.count() > 0) {
            context.Board().Sleep(static_cast<unsigned>(step.settleAfter.count()));
        }
        writes.push_back({{"address", step.write.address},
                          {"bits", step.write.widthBits},
                          {"value", step.write.value}});
    }
    // The writes array is built in every case but printed only for JSON. Without JSON, a
    // successful apply prints nothing.
    if (context.Json()) {
        Context::PrintJson({{"header", wanted.header}, {"writes", writes}, {"skipped", skipped}});
    }
}

// Runs without the kit: the file is read, the header optionally overridden, and the script is
// produced from the settings alone.
void ExportScript(const SettingsArguments& arguments) {
    settings::RegisterSettings wanted = ReadOrFail(arguments.file);
    if (arguments.header != 0) {
        wanted.header = arguments.header;
    }
    const std::optional<std::string> script = settings::ExportScript(wanted);
    if (!script) {
        // When no script comes back, StepsOrFail is called only for the failure it throws with the
        // file name. The return that follows writes nothing.
        StepsOrFail(wanted, arguments.file); // names why
        return;
    }
    if (arguments.output.empty()) {
        std::cout << *script;
        return;
    }
    // Binary mode writes the script's line ends exactly as ExportScript produced them.
    std::ofstream out(arguments.output, std::ios::binary);
    out << *script;
    // Closing before the check makes a failed final flush show in the stream state.
    out.close();
    if (!out) {
        throw CommandFailure(kExitFileError, "cannot write " + arguments.output);
    }
}

void AddSettings(CLI::App& app, Context& context) {
    CLI::App* settingsCommand =
        app.add_subcommand("settings", "Register settings files (*.lks.json) saved by the window");
    // Exactly one of apply or export-script must follow settings.
    settingsCommand->require_subcommand(1);

    // The arguments live in a shared_ptr because the queued work runs after parsing, and it must
    // still see the values CLI11 wrote into them.
    auto apply = std::make_shared<SettingsArguments>();
    CLI::App* applyCommand = settingsCommand->add_subcommand(
        "apply", "Write the file's registers to the device in Write All's order; a file of the "
                 "other variant writes the fields both share and names the rest on stderr");
    applyCommand->add_option("FILE", apply->file, "settings file")->required();
    applyCommand->add_option("--header", apply->header, "header to write (default: the file's)")
        ->check(CLI::Range(1, 2));
    // Only apply captures the context, since export-script never opens the kit.
    context.QueueWhenGiven(*applyCommand, [&context, apply] { Apply(context, *apply); });

    auto exportScript = std::make_shared<SettingsArguments>();
    CLI::App* exportCommand = settingsCommand->add_subcommand(
        "export-script", "Print the script that writes what Write All of the file writes");
    exportCommand->add_option("FILE", exportScript->file, "settings file")->required();
    exportCommand
        ->add_option("--header", exportScript->header,
                     "header the script selects (default: the file's)")
        ->check(CLI::Range(1, 2));
    exportCommand->add_option("-o,--output", exportScript->output,
                              "write to this file instead of stdout");
    context.QueueWhenGiven(*exportCommand, [exportScript] { ExportScript(*exportScript); });
}

} // namespace

LK_CLI_COMMAND("settings", AddSettings)

} // namespace lk::cli
