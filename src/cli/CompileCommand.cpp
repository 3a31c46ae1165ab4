// lk3100 compile SCRIPT: compile only, with the errors on stderr where editors find them.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/ScriptCompile.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

namespace lk::cli {

namespace {

struct CompileArguments {
    std::string script;
    std::string listing;
};

// Errors go to stderr whether or not JSON is printed. Any error makes the command fail with
// kExitCompileError and an empty message.
void Compile(Context& context, const CompileArguments& arguments) {
    const CompileReport report = CompileScriptFile(arguments.script, arguments.listing);
    if (context.Json()) {
        Context::PrintJson({{"script", arguments.script},
                            {"commands", report.commands},
                            {"errors", report.errors}});
    }
    for (const std::string& error : report.errors) {
        std::cerr << error << '\n';
    }
    if (!report.errors.empty()) {
        throw CommandFailure(kExitCompileError, {});
    }
}

void AddCompile(CLI::App& app, Context& context) {
    // Shared so that the queued lambda still owns the values the parser fills in after this
    // function returns.
    auto arguments = std::make_shared<CompileArguments>();
    CLI::App* command = app.add_subcommand(
        "compile", "Compile a script without a kit; errors on stderr as SCRIPT:LINE: message, "
                   "exit status 1 when there are any");
    // The script is a required positional argument; without --listing, the listing path stays
    // empty.
    command->add_option("SCRIPT", arguments->script, "the script file (.pes, .cbs)")->required();
    command->add_option("--listing", arguments->listing,
                        "write the compiler's debug listing to this file");
    // The lambda captures context by reference, so context must outlive the queued work.
    context.QueueWhenGiven(*command, [&context, arguments] { Compile(context, *arguments); });
}

} // namespace

// Registers "compile" during static initialisation, before main lists the commands.
LK_CLI_COMMAND("compile", AddCompile)

} // namespace lk::cli
