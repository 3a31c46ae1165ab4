// lk3100 read ADDR: one register read, as the Q-Wire control page's Read button does it.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/RegisterArguments.h"
#include "kit/HexText.h"
#include "kit/QWireRegisterAccess.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

struct ReadArguments {
    std::string address;
    bool wide = false;
    std::uint8_t header = 1;
};

void Read(Context& context, const ReadArguments& arguments) {
    const std::string address = RegisterFieldText(arguments.address);
    if (const auto problem = CheckRegisterAddress(address)) {
        throw CommandFailure(kExitUsage, *problem);
    }
    CheckFieldLength(address, 2, "A register address");
    const RegisterWidth width = arguments.wide ? RegisterWidth::Bits16 : RegisterWidth::Bits8;
    std::string value;
    const AccessResult result =
        QWireRegisterAccess(context.Board()).Read(address, width, arguments.header, value);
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
                            {"hex", value}});
    } else {
        std::cout << value << '\n';
    }
}

void AddRead(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<ReadArguments>();
    CLI::App* command = app.add_subcommand(
        "read", "Read one register of the device and print its value in hexadecimal");
    command
        ->add_option("ADDR", arguments->address, "register address in hexadecimal: E1, $E1, 0xE1")
        ->required();
    command->add_flag("--16", arguments->wide, "a 16-bit register access");
    AddHeaderOption(*command, arguments->header);
    command->callback([&context, arguments] {
        context.Queue([&context, arguments] { Read(context, *arguments); });
    });
}

} // namespace

LK_CLI_COMMAND("read", AddRead)

} // namespace lk::cli
