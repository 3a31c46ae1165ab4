// lk3100 pll: register page 2's Calculate from the wanted, comparison and reference
// frequencies, and with --write its divider write and the lock read-back.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "device/PllDividers.h"
#include "device/RegisterPage2State.h"
#include "kit/RegisterTransfer.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

// The frequencies stay the strings as typed. An empty --comp or --ref leaves the power-on state's
// value in place.
struct PllArguments {
    std::string requiredMHz;
    std::string comparisonKHz;
    std::string referenceMHz;
    bool write = false;
    std::uint8_t header = 1;
};

// Without --write the board is never touched, so the kit is not started. Context::Board() goes
// through Kit(), and only the --write branch calls it.
void Pll(Context& context, const PllArguments& arguments) {
    device::RegisterPage2State state = device::PowerOnPage2(true);
    state.requiredMHz = arguments.requiredMHz;
    if (!arguments.comparisonKHz.empty()) {
        state.comparisonKHz = arguments.comparisonKHz;
    }
    if (!arguments.referenceMHz.empty()) {
        state.referenceMHz = arguments.referenceMHz;
    }
    // An invalid calculation ends the command with kExitUsage before any board access, so bad
    // divider inputs never reach the board.
    const device::PllCalculation calculation = device::ApplyCalculation(state);
    if (!calculation.valid) {
        throw CommandFailure(kExitUsage,
                             device::InvalidDividersMessage(state.requiredMHz, state.comparisonKHz,
                                                            state.referenceMHz));
    }
    bool locked = false;
    if (arguments.write) {
        // Dividers alone do not lock: the synthesiser and its charge pump are switched on.
        state.pllEnabled = true;
        state.chargePumpEnabled = true;
        if (!WritePllDividers(context.Board(), arguments.header, state)) {
            Context::CommunicationFailed();
        }
        // Read from the state after WritePllDividers returns, so it shows what the write left in
        // ldSynth.
        locked = state.ldSynth == device::LdSynthText(true);
    }
    // The same texts serve both outputs.
    const std::string actual = device::ActualFrequencyText(calculation.actualMHz);
    const std::string error = device::FrequencyErrorText(calculation.errorHz);
    if (context.Json()) {
        nlohmann::json document{{"m", calculation.m},
                                {"r", calculation.r},
                                {"frequency", actual},
                                {"error", error},
                                {"written", arguments.write}};
        // The numeric values are added only when the calculation produced them; the text fields
        // are always present.
        if (calculation.actualMHz) {
            document["frequencyMHz"] = *calculation.actualMHz;
        }
        if (calculation.errorHz) {
            document["errorHz"] = *calculation.errorHz;
        }
        // The header and lock state are reported only when a write happened.
        if (arguments.write) {
            document["header"] = arguments.header;
            document["locked"] = locked;
        }
        Context::PrintJson(document);
        return;
    }
    std::cout << "M:         " << calculation.m << '\n'
              << "R:         " << calculation.r << '\n'
              << "Frequency: " << actual << '\n'
              << "Error:     " << error << '\n';
    if (arguments.write) {
        std::cout << "LD Synth:  " << (locked ? "locked" : "not locked") << '\n';
    }
}

// --freq is required, so a missing wanted frequency fails while parsing.
void AddPll(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<PllArguments>();
    CLI::App* command = app.add_subcommand(
        "pll", "Calculate the PLL dividers M and R for a frequency, as register page 2's "
               "Calculate does; with --write send them and read back the lock");
    command->add_option("--freq", arguments->requiredMHz, "wanted frequency in MHz")->required();
    command->add_option("--comp", arguments->comparisonKHz,
                        "comparison frequency in kHz (default 12.5)");
    command->add_option("--ref", arguments->referenceMHz,
                        "reference frequency in MHz (default 19.2)");
    command->add_flag("--write", arguments->write,
                      "write the dividers with PLL and charge pump on, then read back the lock");
    AddHeaderOption(*command, arguments->header);
    context.QueueWhenGiven(*command, [&context, arguments] { Pll(context, *arguments); });
}

} // namespace

LK_CLI_COMMAND("pll", AddPll)

} // namespace lk::cli
