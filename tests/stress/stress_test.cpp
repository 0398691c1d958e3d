// Ten thousand cases run at once, each printing from its worker and, at the same time,
// from a thread it starts: every line must arrive whole in its own case's result and
// nowhere else, and the counts must add up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/run_cases.hpp>
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using testing::RecordingFormatter;

// With role_of below, these cases split into 8600 passing, 1000 failing and 400 ignored.
constexpr std::uint64_t case_count = 10'000;
constexpr std::uint64_t concurrency = 16;
// print_lines picks the channel by number % 4, so four lines use each of the four channels once.
constexpr int lines_per_thread = 4;  // through printf, std::cout, stderr and std::cerr
constexpr std::string_view name_prefix = "stress_case_";

enum class Role { passes, fails, ignored };

// The ignored test comes first, but no index meets both tests: index % 25 == 24 leaves index % 50
// at 24 or 49, whose last digit is 4 or 9, never 8. Index 8 fails, index 24 is ignored.
Role role_of(std::uint64_t index) {
    if (index % 25 == 24)
        return Role::ignored;
    return index % 10 == 8 ? Role::fails : Role::passes;
}

std::string name_of(std::uint64_t index) {
    // Five digits and the terminator fit: index 42 gives "00042". Every index below case_count
    // gives the same length, which output_is_own relies on.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05llu", static_cast<unsigned long long>(index));
    return std::string(name_prefix) + digits;
}

std::string line_of(const std::string& name, std::string_view thread, int number) {
    return name + " " + std::string(thread) + " line " + std::to_string(number) + "\n";
}

// Each line is written by one call, so that it can only arrive whole or not at all.
void print_lines(const std::string& name, std::string_view thread) {
    for (int number = 0; number < lines_per_thread; ++number) {
        const std::string line = line_of(name, thread, number);
        switch (number % 4) {
            case 0:
                std::printf("%s", line.c_str());
                break;
            case 1:
                std::cout << line;
                break;
            case 2:
                std::fprintf(stderr, "%s", line.c_str());
                break;
            default:
                std::cerr << line;
        }
    }
}

std::string failure_message(const std::string& name) {
    return "failing on purpose: " + name;
}

TestCase make_case(std::uint64_t index) {
    std::string name = name_of(index);
    const Role role = role_of(index);
    // The lambda copies name here, before the move into the descriptor below empties the local.
    TestCase test{TestDescriptor{}, TestBody::static_test([name, role]() -> TestFnResult {
                      // The helper captures the lambda's own copy of name by reference, which
                      // lives until the join.
                      std::thread helper([&name] { print_lines(name, "helper"); });
                      print_lines(name, "worker");
                      helper.join();
                      // The panic comes after the join, so a failing case's report follows all
                      // eight of its lines, as output_is_own expects.
                      if (role == Role::fails)
                          panic(failure_message(name));
                      return {};
                  })};
    test.desc.name = std::move(name);
    test.desc.ignore = role == Role::ignored;
    test.desc.source_file = "tests/stress/stress_test.cpp";
    test.desc.kind = TestKind::unit;
    return test;
}

// The lines of one thread must appear in the order it printed them, among the other
// thread's lines; the failure report of a failing case follows them all.
::testing::AssertionResult output_is_own(const std::string& name, Role role,
                                         std::string_view output) {
    // Counts, for each thread, the number of the line that must come next from it.
    std::map<std::string, int> next_line{{"worker", 0}, {"helper", 0}};
    const std::string own_prefix = name + " ";
    int marker_lines = 0;
    while (!output.empty() && output.starts_with(own_prefix)) {
        const std::size_t end = output.find('\n');
        if (end == std::string_view::npos)
            return ::testing::AssertionFailure() << name << ": cut line in " << output;
        const std::string_view line = output.substr(0, end + 1);
        // "worker" and "helper" are both six letters, so six bytes after the prefix name the
        // thread.
        const std::string_view thread = line.substr(own_prefix.size(), 6);
        auto expected = next_line.find(std::string(thread));
        // Rejects a thread other than the two, a fifth line from one thread, or a line out of its
        // thread's order.
        if (expected == next_line.end() || expected->second >= lines_per_thread ||
            line != line_of(name, thread, expected->second))
            return ::testing::AssertionFailure() << name << ": unexpected line " << line;
        ++expected->second;
        ++marker_lines;
        output.remove_prefix(line.size());
    }
    // Exactly four lines from each thread must lead the output, before anything else.
    if (marker_lines != 2 * lines_per_thread)
        return ::testing::AssertionFailure()
               << name << ": " << marker_lines << " of " << 2 * lines_per_thread
               << " lines of its own, then \"" << output << "\"";
    if (role == Role::passes && !output.empty())
        return ::testing::AssertionFailure() << name << ": more output: " << output;
    if (role == Role::fails) {
        // The report must begin with a line feed and the thread's name quoted, and contain the
        // failure message on a line of its own.
        const std::string report_start = "\nthread '" + name + "' (";
        const std::string report_message = ":\n" + failure_message(name) + "\n";
        if (!output.starts_with(report_start) ||
            output.find(report_message) == std::string_view::npos)
            return ::testing::AssertionFailure() << name << ": not its failure report: " << output;
        // Every case name in the report must be this one: since all names have equal length, any
        // other case's name differs within the compared span.
        for (std::size_t at = output.find(name_prefix); at != std::string_view::npos;
             at = output.find(name_prefix, at + 1)) {
            if (output.substr(at, name.size()) != name)
                return ::testing::AssertionFailure() << name << ": another case's text: " << output;
        }
    }
    return ::testing::AssertionSuccess();
}

// Standard output of the process redirected into a file for the life of the scope.
class StdoutToFile {
  public:
    explicit StdoutToFile(const std::filesystem::path& path) {
        // Both the C++ and the C buffers are flushed so that output buffered earlier goes to the
        // old destination, not the file.
        std::cout.flush();
        std::fflush(stdout);
        saved_ = dup(1);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Redirection counts as made only if the dup, the open and the dup2 all succeed; the
        // opened descriptor is closed next because descriptor 1 now refers to the file.
        ok_ = saved_ >= 0 && file >= 0 && dup2(file, 1) == 1;
        if (file >= 0)
            close(file);
    }
    ~StdoutToFile() {
        // Flushing first makes writes still buffered land in the file before descriptor 1 is
        // restored.
        std::cout.flush();
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, 1);
            close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;
    bool ok() const { return ok_; }

  private:
    int saved_ = -1;
    bool ok_ = false;
};

std::string contents_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Stress, EveryCaseOutputArrivesWholeInItsOwnResult) {
    std::vector<TestCase> cases;
    cases.reserve(case_count);
    std::uint64_t expected_passed = 0, expected_failed = 0, expected_ignored = 0;
    for (std::uint64_t index = 0; index < case_count; ++index) {
        cases.push_back(make_case(index));
        const Role role = role_of(index);
        expected_passed += role == Role::passes ? 1 : 0;
        expected_failed += role == Role::fails ? 1 : 0;
        expected_ignored += role == Role::ignored ? 1 : 0;
    }

    // The process id in the name keeps concurrent runs from sharing the file.
    const std::filesystem::path leaks = std::filesystem::temp_directory_path() /
                                        ("stress_stdout_" + std::to_string(getpid()) + ".txt");
    RecordingFormatter formatter;
    IoResult<bool> result{false};
    {
        // The inner scope ends the redirection before the file is read; anything a case prints
        // that the runner does not capture lands there.
        const StdoutToFile redirect(leaks);
        ASSERT_TRUE(redirect.ok());
        result = run_cases_with(RunOptions{}, std::move(cases), formatter, concurrency);
    }
    const std::string leaked = contents_of(leaks);
    std::filesystem::remove(leaks);

    ASSERT_TRUE(result.ok());
    // The run reports false because a thousand cases fail.
    EXPECT_FALSE(result.value());
    EXPECT_TRUE(leaked.empty()) << leaked.size()
                                << " bytes reached the process's standard output, from: "
                                << leaked.substr(0, 200);

    EXPECT_EQ(formatter.total, case_count);
    EXPECT_EQ(formatter.passed, expected_passed);
    EXPECT_EQ(formatter.failed, expected_failed);
    EXPECT_EQ(formatter.ignored, expected_ignored);
    // No case is a benchmark and none is filtered out.
    EXPECT_EQ(formatter.measured, 0u);
    EXPECT_EQ(formatter.filtered_out, 0u);
    EXPECT_EQ(formatter.failure_outputs.size(), expected_failed);
    ASSERT_EQ(formatter.results.size(), case_count);

    // A systematic fault would fail every case: the first few tell the story.
    constexpr int shown_at_most = 10;
    // Every fault is counted, but only the first ten are reported in full.
    int faulty = 0;
    const auto fault = [&faulty](const ::testing::AssertionResult& verdict) {
        if (!verdict && ++faulty <= shown_at_most)
            ADD_FAILURE() << verdict.message();
    };
    std::vector<bool> seen(case_count, false);
    for (const testing::RecordedResult& completed : formatter.results) {
        const std::string& name = completed.desc.name;
        ASSERT_TRUE(name.starts_with(name_prefix)) << name;
        // The index comes from the five digits after the prefix.
        const std::uint64_t index = std::stoull(name.substr(name_prefix.size()));
        ASSERT_LT(index, case_count);
        // Each case must be reported exactly once; seen marks the ones already met.
        ASSERT_FALSE(seen[index]) << name << " reported twice";
        seen[index] = true;

        const Role role = role_of(index);
        const TestOutcome::Kind expected_kind = role == Role::ignored ? TestOutcome::Kind::ignored
                                                : role == Role::fails ? TestOutcome::Kind::failed
                                                                      : TestOutcome::Kind::ok;
        if (completed.outcome.kind() != expected_kind)
            fault(::testing::AssertionFailure()
                  << name << ": " << RecordingFormatter::outcome_word(completed.outcome));
        // Ignored cases never run, so any output they carry came from somewhere else.
        if (role == Role::ignored) {
            if (!completed.output.empty())
                fault(::testing::AssertionFailure() << name << " did not run, yet has output");
            continue;
        }
        fault(output_is_own(name, role, completed.output));
    }
    EXPECT_EQ(faulty, 0) << "cases whose outcome or output was wrong";
}

}  // namespace
}  // namespace runner
