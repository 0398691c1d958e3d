#include "run/run_main.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/command_line.hpp"
#include "console/output_sink.hpp"
#include "execution/abort_payload.hpp"
#include "execution/failure_hook.hpp"
#include "execution/failure_report.hpp"
#include "execution/io_error.hpp"
#include "execution/panic.hpp"
#include "run/list_cases.hpp"
#include "run/run_cases.hpp"
#include "run/standard_fds.hpp"

namespace runner {
namespace {

// The process arguments, as the C runtime hands them to initialisers.
int saved_argc = 0;
char** saved_argv = nullptr;

__attribute__((constructor)) void save_arguments(int argc, char** argv, char** /*envp*/) {
    saved_argc = argc;
    saved_argv = argv;
}

// Abandoned workers may still run: end without running static destructors.
[[noreturn]] void end_process(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

[[noreturn]] void fail_with(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    (void)FdSink(2).write(line);  // nothing is left to report a failure to
    end_process(101);
}

[[noreturn]] void fail_with_io_error(const IoError& error) {
    fail_with("error: io error when listing tests: " + error.debug());
}

}  // namespace

void run_main(std::span<const std::string> args, std::vector<TestCase> cases,
              std::optional<OptionsOverride> override_options) {
    // A closed reader must surface as a BrokenPipe error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    reserve_standard_fds();

    CommandLineOutcome outcome = parse_command_line(args);
    switch (outcome.kind) {
        case CommandLineOutcome::Kind::refused:
            fail_with("error: " + outcome.message);
        case CommandLineOutcome::Kind::help_shown:
            if (outcome.help_write_error)
                fail_with_io_error(*outcome.help_write_error);
            return;
        case CommandLineOutcome::Kind::run_requested:
            break;
    }
    RunOptions& options = outcome.options;
    if (override_options) {
        options.show_output = override_options->show_output;
        options.panic_abort = override_options->panic_abort;
    }

    if (options.list_only) {
        if (IoStatus status = list_cases(options, std::move(cases)); !status)
            fail_with_io_error(status.error());
        return;
    }

    if (!options.no_capture)
        install_process_ending_hook();
    IoResult<bool> result = run_cases(options, std::move(cases));
    restore_default_failure_reporting();
    if (!result)
        fail_with_io_error(result.error());
    if (!result.value())
        end_process(101);
}

void run_static_table(std::span<const TestCase> table) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(saved_argc));
    for (int i = 0; i < saved_argc; ++i)
        args.emplace_back(saved_argv[i]);
    std::vector<TestCase> cases(table.begin(), table.end());
    try {
        run_main(args, std::move(cases));
    } catch (const Panic&) {
        // An abort on the main thread: its failure report is already written.
        end_process(101);
    } catch (...) {
        // An exception that no panic raised: report it where it was caught.
        const std::source_location here = std::source_location::current();
        report_failure({here.file_name(), here.line(), here.column()},
                       AbortPayload::from_current_exception().report_message());
        end_process(101);
    }
}

}  // namespace runner
