// The lines that the pretty and terse console reports write alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <runner/base/io_error.hpp>
#include <runner/console/console_output.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

// "\nrunning 2 tests\n", with " (shuffle seed: N)" before the line feed when shuffled.
IoStatus write_run_start(ConsoleOutput& out, std::uint64_t count,
                         std::optional<std::uint64_t> shuffle_seed);

// "test {name} has been running for over 60 seconds\n".
IoStatus write_timeout_notice(ConsoleOutput& out, const TestDescriptor& desc);

// "should panic", "compile fail", "compile", or empty for none.
std::string_view mode_label(const TestDescriptor& desc);

// "test {name} ... " or "test {name} - {label} ... "; a pad_on_right name is padded
// with spaces to name_width bytes.
IoStatus write_name_prefix(ConsoleOutput& out, const TestDescriptor& desc, std::size_t name_width);
// The same prefix, appended to a line being put together.
void append_name_prefix(std::string& to, const TestDescriptor& desc, std::size_t name_width);

// "{name}: {kind_label}\n".
IoStatus write_discovered(ConsoleOutput& out, const TestDescriptor& desc,
                          std::string_view kind_label);

// "all doctests ran in {total}s; merged doctests compilation took {compilation}s\n".
IoStatus write_doctest_times(ConsoleOutput& out, double total_seconds, double compilation_seconds);

// "bench" in cyan, then ": {figures}" and the given tail, plain.
IoStatus write_bench_result(ConsoleOutput& out, const BenchSamples& samples, std::string_view tail);

}  // namespace runner
