// The runner's entry: parse, then list or run, then set the exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <runner/base/settings.hpp>
#include <runner/core/isolation.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// A report format and a record a program adds: <runner/entry/user_reporters.hpp>,
// which a test file, adding none, does without.
struct ReporterFormat;
struct ReporterRecord;

// What a program chooses for its runner.
struct RunnerConfig {
    // The prefix of every environment setting's name.
    std::string_view settings_prefix = default_settings_prefix;
    // Report formats and records beside the built-in formats and those registered,
    // which come first; each must live until the run ends.
    std::vector<const ReporterFormat*> formats{};
    std::vector<const ReporterRecord*> records{};
    // Where cases run and how often a failed one runs again, unless the settings say
    // otherwise.
    Isolation isolation = Isolation::thread;
    std::uint32_t retries = 0;
};

// Returns only when the exit status is 0; otherwise ends the process with 101. The
// cases must outlive the process's threads, as for run_static_table. The settings
// prefix of config is not set here.
void run_main(std::span<const std::string> args, std::span<const TestCase> cases,
              const RunnerConfig& config = {});
// The same for cases the runner keeps until the process ends.
void run_main(std::span<const std::string> args, std::vector<TestCase> cases,
              const RunnerConfig& config = {});

// Runs a fixed table with the process arguments. Returns when the exit status is 0.
// The table is used where it is, never copied: keep it until the process ends (a
// case abandoned by fail-fast or a time limit may still be running then).
void run_static_table(std::span<const TestCase> table, const RunnerConfig& config = {});

}  // namespace runner
