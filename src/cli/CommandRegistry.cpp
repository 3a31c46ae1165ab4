/*
 * Each registration appends to a function-local static list, which exists before the first file
 * registers; readers get a sorted copy.
 */
#include "cli/CommandRegistry.h"

#include <algorithm>

namespace lk::cli {

namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

} // namespace

bool RegisterCommand(Command command) {
    Registry().push_back(std::move(command));
    return true;
}

std::vector<Command> RegisteredCommands() {
    // Copies before sorting; registration order is left unchanged.
    std::vector<Command> commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

} // namespace lk::cli
