// lk3100 read ADDR: one register read, as the Q-Wire control page's Read button does it.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/RegisterArguments.h"
#include "kit/HexText.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

// CheckedAddress runs before context.Board(), so a bad address fails with kExitUsage without
// starting the kit.
void Read(Context& context, const RegisterTarget& target) {
    const std::string address = target.CheckedAddress();
    std::string value;
    // CheckAccess maps a refusal to kExitUsage and a communication failure to kExitLinkFailure; on
    // success, value holds the hex text that was read.
    CheckAccess(
        QWireRegisterAccess(context.Board()).Read(address, target.Width(), target.header, value));
    // JSON carries both the parsed number and the hex text; text mode prints only the hex value.
    if (context.Json()) {
        Context::PrintJson({{"header", target.header},
                            {"address", PadHexString(address, false)},
                            {"bits", target.wide ? 16 : 8},
                            {"value", HexStringToValue(value)},
                            {"hex", value}});
    } else {
        std::cout << value << '\n';
    }
}

void AddRead(CLI::App& app, Context& context) {
    auto target = std::make_shared<RegisterTarget>();
    CLI::App* command = app.add_subcommand(
        "read", "Read one register of the device and print its value in hexadecimal");
    AddRegisterTargetOptions(*command, *target, "E1, $E1, 0xE1");
    context.QueueWhenGiven(*command, [&context, target] { Read(context, *target); });
}

} // namespace

LK_CLI_COMMAND("read", AddRead)

} // namespace lk::cli
