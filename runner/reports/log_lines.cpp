/*
 * Formats plain-text log lines. result_log_line writes the outcome, the attempts text, the case
 * name and, when the time is known, the time in seconds with three digits in angle brackets.
 * listing_log_line writes the kind label and the name.
 */
#include <runner/reports/log_lines.hpp>

#include <runner/core/text_forms.hpp>

namespace runner {

std::string result_log_line(const TestDescriptor& desc, const TestOutcome& outcome,
                            std::optional<std::chrono::nanoseconds> exec_time,
                            std::string_view attempts) {
    std::string line;
    switch (outcome.kind()) {
        case TestOutcome::Kind::ok:
            line = "ok";
            break;
        case TestOutcome::Kind::failed:
            line = "failed";
            break;
        case TestOutcome::Kind::failed_with_message:
            // attempts goes before ": message" here and is cleared, so that it is not added again
            // after the switch.
            line.append("failed").append(attempts).append(": ").append(outcome.message());
            attempts = {};
            break;
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::skipped:
        case TestOutcome::Kind::not_run:
            // Every kind that did not run is logged as ignored, with the ignore message when there
            // is one.
            line = desc.ignore_message ? "ignored: " + *desc.ignore_message : "ignored";
            break;
        case TestOutcome::Kind::bench:
            line = bench_figures(outcome.samples());
            break;
        case TestOutcome::Kind::time_limit_exceeded:
            line = "failed (time limit exceeded)";
            break;
    }
    line.append(attempts);
    line.push_back(' ');
    line.append(desc.name);
    if (exec_time) {
        line.append(" <");
        line.append(seconds_text(*exec_time, 3));
        line.append("s>");
    }
    line.push_back('\n');
    return line;
}

std::string listing_log_line(const TestDescriptor& desc, std::string_view kind_label) {
    std::string line;
    // Exact size: label, space, name and line feed.
    line.reserve(kind_label.size() + desc.name.size() + 2);
    line.append(kind_label);
    line.push_back(' ');
    line.append(desc.name);
    line.push_back('\n');
    return line;
}

}  // namespace runner
