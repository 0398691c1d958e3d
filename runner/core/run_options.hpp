// The settings of one run or listing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <runner/core/isolation.hpp>
#include <runner/core/report_settings.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

struct ReportFormat;  // runner/core/report_format.hpp

enum class IgnoredMode : std::uint8_t { skip, include, only };
// One part of a selection split across processes: the i-th selected case, in table
// order, belongs to part i mod total. index is below total.
struct Shard {
    std::uint64_t index = 0;
    std::uint64_t total = 1;
};

// The files through which a test engine that started the process follows it.
struct EngineFiles {
    std::optional<std::filesystem::path> shard_status;    // touched at start
    std::optional<std::filesystem::path> xml_output;      // a JUnit document of a run
    std::optional<std::filesystem::path> premature_exit;  // present until a normal end
};

struct RunOptions {
    bool list_only = false;
    std::vector<std::string> filters;
    bool exact_match = false;
    std::vector<std::string> skip_filters;
    IgnoredMode ignored_mode = IgnoredMode::skip;
    bool run_tests = true;
    bool run_benchmarks = false;
    bool exclude_should_panic = false;
    bool force_in_process = false;
    std::optional<std::filesystem::path> log_file;
    bool no_capture = false;
    ColorChoice color = ColorChoice::auto_;
    // A row of the format table; the command line always sets it, to the table's first
    // row when no format is named.
    const ReportFormat* format = nullptr;
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed;
    std::optional<std::uint64_t> test_threads;  // at least 1 when present
    std::optional<TimeOptions> time_options;
    bool fail_fast = false;
    bool show_output = false;
    bool panic_abort = false;
    std::optional<Shard> shard;  // absent: the whole selection
    EngineFiles engine_files;
    // Each case's time is measured even without time_options, for a record that keeps
    // it; only time_options makes the shown report and the log show times.
    bool measure_times = false;
    // The time a case may take before it is reported as timed out and let go of.
    std::optional<std::chrono::seconds> case_time_limit;
    Isolation isolation = Isolation::thread;
    // How many more times a failed case runs before it is reported as failed.
    std::uint32_t retries = 0;
};

}  // namespace runner
