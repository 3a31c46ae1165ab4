// lk3100 trace: the board's trace of the last run, in the trace viewer's columns plus the
// register's name, as text, CSV or JSON, on stdout or into a file.
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/TraceOutput.h"
#include "device/RegisterDecode.h"
#include "script/TraceLog.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

namespace lk::cli {

namespace {

// The defaults read the whole trace from address 0 as text.
struct TraceArguments {
    std::uint32_t from = 0;
    std::uint32_t count = script::kTraceSize;
    std::string format = "text";
    std::string output;
};

// When the board holds no trace, a note goes to stderr and the chosen format is still written with
// no records; text output, for example, shows only its headings.
void Trace(Context& context, const TraceArguments& arguments) {
    KitSession& kit = context.Kit();
    bool held = false;
    if (!kit.Board().QueryTrace(held)) {
        Context::CommunicationFailed();
    }
    std::vector<TraceEntry> entries;
    if (held) {
        // The count is clamped inside ReadTraceEntries to what remains of the trace after from.
        entries = ReadTraceEntries(kit.Board(), arguments.from, arguments.count);
    } else {
        std::cerr << "lk3100: the board holds no trace (a script records one between logon "
                     "and logoff)\n";
    }
    // Register names depend on the device variant's page form, so the same address can be named
    // differently on the two variants.
    const device::PageForm form = device::FormOfVariant(kit.VariantCode());
    std::vector<TraceRecord> records;
    records.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Each record's trace address is from plus its index, so with --from 16 the third entry
        // gets trace address 18.
        records.push_back({arguments.from + static_cast<std::uint32_t>(k), entries[k],
                           device::RegisterName(entries[k].address, form)});
    }
    // --format is limited to the table's names at parse time, so write is not null here.
    const TraceWriter write = FindTraceFormat(arguments.format);
    if (arguments.output.empty()) {
        write(std::cout, records);
        return;
    }
    // The stream is checked twice: after opening, where a failure skips writing, and after
    // closing, where a failed write or flush shows. Both cases throw the same file error.
    std::ofstream file(arguments.output);
    if (file) {
        write(file, records);
        file.close();
    }
    if (!file) {
        throw CommandFailure(kExitFileError, "cannot write " + arguments.output);
    }
}

void AddTrace(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<TraceArguments>();
    CLI::App* command = app.add_subcommand(
        "trace", "Read the board's trace of the last run (entry 0 the most recent access) in "
                 "the trace viewer's columns plus the register's name");
    command->add_option("--from", arguments->from, "first trace address (0x1F800 or 129024)")
        ->check(CLI::Range(0U, script::kTraceSize - 1));
    command->add_option("--count", arguments->count, "most entries to read (default: all)")
        ->check(CLI::Range(1U, script::kTraceSize));
    // The accepted --format names come from the same table FindTraceFormat searches, so a format
    // added there becomes a choice here too.
    std::vector<std::string> formats;
    for (const TraceFormat& format : TraceFormats()) {
        formats.emplace_back(format.name);
    }
    command->add_option("--format", arguments->format, "output format")
        ->check(CLI::IsMember(formats))
        ->capture_default_str();
    command->add_option("-o,--output", arguments->output, "write to this file instead of stdout");
    context.QueueWhenGiven(*command, [&context, arguments] { Trace(context, *arguments); });
}

} // namespace

LK_CLI_COMMAND("trace", AddTrace)

} // namespace lk::cli
