// lk3100: the kit's command line. Parses the whole command line (subcommands may follow one
// another and then share one start of the kit), then runs each command's work in order.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/Interrupt.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

namespace {

using namespace lk::cli;

int Run(int argc, char** argv) {
    InstallInterruptHandler();
    // Only the streams write: a script's output keeps up with the line through them.
    std::ios::sync_with_stdio(false);
    Context context;
    CLI::App app{"The LS5520KT kit from the command line: board information, register access, "
                 "PLL dividers, script compile and run, the board's trace.",
                 "lk3100"};
    app.set_version_flag("--version", "lk3100 " LK_VERSION);
    app.require_subcommand(1, 0);
    // Options of the whole program may also follow a subcommand.
    app.fallthrough();
    app.footer("Subcommands run in the order given and share one start of the kit, e.g.\n"
               "  lk3100 run sweep.pes trace --format csv -o sweep.csv\n\n" +
               ExitStatusHelp());
    context.AddSharedOptions(app);
    for (const Command& command : RegisteredCommands()) {
        command.add(app, context);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return kExitUsage;
    }
    try {
        return context.RunQueued();
    } catch (const CommandFailure& failure) {
        std::cout.flush();
        // A failure whose messages are already out (compile errors) has no text of its own.
        if (*failure.what() != '\0') {
            std::cerr << "lk3100: " << failure.what() << '\n';
        }
        return failure.ExitCode();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails, the user gets its text and an exit status rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "lk3100: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "lk3100: unexpected failure\n";
    }
    return kExitFileError;
}
