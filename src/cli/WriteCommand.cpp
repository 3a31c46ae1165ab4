// lk3100 write ADDR VALUE: one register write, as the Q-Wire control page's Write button does
// it; an 8-bit write sends the low byte of the value.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/RegisterArguments.h"
#include "kit/HexText.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

struct WriteArguments {
    RegisterTarget target;
    std::string value;
};

// Validates the address and value before touching the board. The value accepts the forms named in
// its help, must be hexadecimal and may have at most four digits.
void Write(Context& context, const WriteArguments& arguments) {
    const RegisterTarget& target = arguments.target;
    const std::string address = target.CheckedAddress();
    const std::string value = RegisterFieldText(arguments.value);
    if (const auto problem = CheckRegisterData(value)) {
        throw CommandFailure(kExitUsage, *problem);
    }
    // Four hexadecimal digits cover a 16-bit write; for an 8-bit write only the low byte is sent.
    CheckFieldLength(value, 4, "Register data");
    // A failed access becomes a command failure inside CheckAccess, so nothing is printed for it
    // here.
    CheckAccess(
        QWireRegisterAccess(context.Board()).Write(address, value, target.Width(), target.header));
    // The JSON echo reports the address padded and the value as a number, not as the text typed.
    if (context.Json()) {
        Context::PrintJson({{"header", target.header},
                            {"address", PadHexString(address, false)},
                            {"bits", target.wide ? 16 : 8},
                            {"value", HexStringToValue(value)},
                            {"written", true}});
    }
}

void AddWrite(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<WriteArguments>();
    CLI::App* command =
        app.add_subcommand("write", "Write one register of the device; prints nothing on success");
    AddRegisterTargetOptions(*command, arguments->target, "11, $11, 0x11");
    command->add_option("VALUE", arguments->value, "value in hexadecimal: 5A, $5A, 0x5A")
        ->required();
    context.QueueWhenGiven(*command, [&context, arguments] { Write(context, *arguments); });
}

} // namespace

LK_CLI_COMMAND("write", AddWrite)

} // namespace lk::cli
