// lk3100 write ADDR VALUE: one register write, as the Q-Wire control page's Write button does
// it; an 8-bit write sends the low byte of the value.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/RegisterArguments.h"
#include "kit/HexText.h"
#include "kit/QWireRegisterAccess.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

struct WriteArguments {
    std::string address;
    std::string value;
    bool wide = false;
    std::uint8_t header = 1;
};

void Write(Context& context, const WriteArguments& arguments) {
    const std::string address = RegisterFieldText(arguments.address);
    const std::string value = RegisterFieldText(arguments.value);
    for (const auto& problem : {CheckRegisterAddress(address), CheckRegisterData(value)}) {
        if (problem) {
            throw CommandFailure(kExitUsage, *problem);
        }
    }
    CheckFieldLength(address, 2, "A register address");
    CheckFieldLength(value, 4, "Register data");
    const RegisterWidth width = arguments.wide ? RegisterWidth::Bits16 : RegisterWidth::Bits8;
    const AccessResult result =
        QWireRegisterAccess(context.Board()).Write(address, value, width, arguments.header);
    if (result.outcome == AccessOutcome::Refused) {
        throw CommandFailure(kExitUsage, result.message);
    }
    if (result.outcome == AccessOutcome::CommunicationFailed) {
        Context::CommunicationFailed();
    }
    if (context.Json()) {
        Context::PrintJson({{"header", arguments.header},
                            {"address", PadHexString(address, false)},
                            {"bits", arguments.wide ? 16 : 8},
                            {"value", HexStringToValue(value)},
                            {"written", true}});
    }
}

void AddWrite(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<WriteArguments>();
    CLI::App* command =
        app.add_subcommand("write", "Write one register of the device; prints nothing on success");
    command
        ->add_option("ADDR", arguments->address, "register address in hexadecimal: 11, $11, 0x11")
        ->required();
    command->add_option("VALUE", arguments->value, "value in hexadecimal: 5A, $5A, 0x5A")
        ->required();
    command->add_flag("--16", arguments->wide, "a 16-bit register access");
    AddHeaderOption(*command, arguments->header);
    command->callback([&context, arguments] {
        context.Queue([&context, arguments] { Write(context, *arguments); });
    });
}

} // namespace

LK_CLI_COMMAND("write", AddWrite)

} // namespace lk::cli
