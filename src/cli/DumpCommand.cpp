// lk3100 dump: the read-only registers of the fitted variant in Read Reg's order, the fields
// register page 2 shows from them, and each read-back taken apart into its register's fields.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "device/ReadOnlyBlock.h"
#include "device/RegisterDecode.h"
#include "device/RegisterPage2State.h"
#include "kit/RegisterTransfer.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

// AddDump keeps this in a shared_ptr, so the --header binding and the queued lambda use the same
// object after AddDump returns.
struct DumpArguments {
    std::uint8_t header = 1;
};

// Reads each read-only register in the order given for the variant's form and folds each value
// into a page-2 state. Output is collected in registers and lines and written only after the loop,
// so a failed read ends the command before anything is printed.
void Dump(Context& context, const DumpArguments& arguments) {
    KitSession& kit = context.Kit();
    const device::PageForm form = device::FormOfVariant(kit.VariantCode());
    // Starts from the power-on page-2 state; ApplyReadBack updates it with each value read, and
    // the Read Reg section after the loop is taken from it.
    device::RegisterPage2State state = device::PowerOnPage2(true);
    nlohmann::json registers = nlohmann::json::array();
    std::vector<std::string> lines;
    for (const device::RegisterRead& read : device::ReadOnlyBlockOrder(form)) {
        std::uint16_t value = 0;
        if (!ReceiveRegisterRead(kit.Board(), read, arguments.header, value)) {
            Context::CommunicationFailed();
        }
        device::ApplyReadBack(state, read.address, value);
        // A 16-bit register prints with 4 hex digits, e.g. "$E1 = $1234"; any other width prints
        // with 2, e.g. "$E1 = $07".
        const int digits = read.widthBits == 16 ? 4 : 2;
        const std::string name = device::RegisterName(read.address, form);
        nlohmann::json fields = nlohmann::json::array();
        std::string line = "$" + device::HexText(read.address, 2) + " = $" +
                           device::HexText(value, digits) + "  " + name;
        // Only a register with a read-back source gets decoded fields. Any other register shows
        // only its address, value and name, with an empty fields array in JSON.
        if (const device::RegisterInfo* source = device::ReadBackSource(read.address, form)) {
            for (const device::DecodedField& field :
                 device::DecodeRegister(*source, value, kit.VariantCode())) {
                fields.push_back({{"field", std::string(field.label)},
                                  {"value", field.control},
                                  {"text", field.text}});
                // A register of one unnamed field (a slider) shows its value alone.
                const std::string label = field.label.empty() ? "value" : std::string(field.label);
                line += "\n    " + label + ": " + field.text;
            }
        }
        registers.push_back({{"address", read.address},
                             {"name", name},
                             {"bits", read.widthBits},
                             {"value", value},
                             {"fields", fields}});
        lines.push_back(std::move(line));
    }
    // What Read Reg fills on register page 2.
    nlohmann::json page = nlohmann::json::object();
    std::string pageText;
    // The same labels key the JSON readReg object and head the text lines, so both outputs list
    // the same fields.
    for (const device::ReadOnlyFieldInfo& field : device::ReadOnlyFields(form)) {
        page[std::string(field.label)] = state.ReadOnlyText(field.field);
        pageText += "  " + std::string(field.label) + ": " + state.ReadOnlyText(field.field) + "\n";
    }
    // Locked means the LD Synth text equals the text LdSynthText gives for true.
    const bool locked = state.ldSynth == device::LdSynthText(true);
    // In JSON mode only the single document is written; the text lines built above are dropped.
    if (context.Json()) {
        Context::PrintJson({{"header", arguments.header},
                            {"variantCode", kit.VariantCode()},
                            {"registers", registers},
                            {"readReg", page},
                            {"pllEnabled", state.pllEnabled},
                            {"chargePumpEnabled", state.chargePumpEnabled},
                            {"locked", locked}});
        return;
    }
    for (const std::string& line : lines) {
        std::cout << line << '\n';
    }
    std::cout << "Read Reg:\n"
              << pageText << "  PLL E/D: " << (state.pllEnabled ? "on" : "off")
              << "\n  Charge Pump E/D: " << (state.chargePumpEnabled ? "on" : "off")
              << "\n  LD Synth: " << (locked ? "locked" : "not locked") << '\n';
}

void AddDump(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<DumpArguments>();
    CLI::App* command = app.add_subcommand(
        "dump", "Read every read-only register of the fitted variant and show it taken apart "
                "into its named fields, as Read Reg on register page 2 reads them");
    AddHeaderOption(*command, arguments->header);
    context.QueueWhenGiven(*command, [&context, arguments] { Dump(context, *arguments); });
}

} // namespace

LK_CLI_COMMAND("dump", AddDump)

} // namespace lk::cli
