// The subcommands of lk3100. Each lives in a file of its own that registers itself here with
// one LK_CLI_COMMAND line; main adds every registered command to the application.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace lk::cli {

class Context;

struct Command {
    std::string name;
    // Adds the subcommand, its options and its work to the application.
    std::function<void(CLI::App& app, Context& context)> add;
};

// Registers a command; returns true so that a file can register at static initialisation.
bool RegisterCommand(Command command);
// Every registered command, by name.
std::vector<Command> RegisteredCommands();

} // namespace lk::cli

#define LK_CLI_COMMAND(name, addFunction)                                                          \
    namespace {                                                                                    \
    [[maybe_unused]] const bool registered = ::lk::cli::RegisterCommand({name, addFunction});      \
    }
