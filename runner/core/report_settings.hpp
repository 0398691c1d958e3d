// The settings of a run that a report may show, as a read-only view handed to the
// reporters a program adds: their own copy, apart from the options the command line
// builds, so that a reporter compiles against installed headers alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <runner/core/isolation.hpp>
#include <runner/core/test_types.hpp>

namespace runner {

enum class ColorChoice : std::uint8_t { auto_, always, never };

// A time reaches a threshold when it is greater than or equal to it.
struct TimeThresholds {
    std::chrono::nanoseconds warn{};
    std::chrono::nanoseconds critical{};
    bool operator==(const TimeThresholds&) const = default;
};

struct TimeOptions {
    bool error_on_excess = false;
    TimeThresholds unit_threshold{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
    TimeThresholds integration_threshold{std::chrono::milliseconds(500),
                                         std::chrono::milliseconds(1000)};
    TimeThresholds doctest_threshold{std::chrono::milliseconds(500),
                                     std::chrono::milliseconds(1000)};

    // The thresholds of a case's kind; unknown cases use fixed ones.
    TimeThresholds thresholds_for(TestKind kind) const {
        switch (kind) {
            case TestKind::unit:
                return unit_threshold;
            case TestKind::integration:
                return integration_threshold;
            case TestKind::doctest:
                return doctest_threshold;
            case TestKind::unknown:
                break;
        }
        return {std::chrono::seconds(60), std::chrono::seconds(120)};
    }
    bool operator==(const TimeOptions&) const = default;
};

struct ReportSettings {
    ColorChoice color = ColorChoice::auto_;  // --color
    bool report_time = false;                // --report-time
    // The thresholds that colour a shown time, and whether reaching the critical one
    // fails the case (--ensure-time); the defaults unless report_time is set.
    TimeOptions time{};
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed{};  // a seed fixed by the command line
    std::string_view settings_prefix{};           // of every environment setting's name
    std::string_view format{};                    // the name of the format shown
    std::uint64_t test_threads = 1;               // cases run at once
    std::uint32_t retries = 0;                    // more runs of a failed case
    Isolation isolation = Isolation::thread;
    // Iterations of the selection: 1 for one run, 0 until one fails.
    std::uint64_t repeat = 1;
    bool no_capture = false;   // a case's output goes straight to the terminal
    bool show_output = false;  // passing cases' output is shown too
};

}  // namespace runner
