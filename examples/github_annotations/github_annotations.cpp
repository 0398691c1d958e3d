// A record fed beside the report: each failure of a case as a workflow command that
// GitHub Actions turns into an annotation on the failing line,
//
//     ::error file=src/parse.cpp,line=12,col=5,title=parses_empty_input::message
//
// on standard output, where the job's runner reads it. A failure is found by its
// report in the case's captured output ("thread '...' (...) panicked at F:L:C:" and the
// message below it); a case that failed without one (a time limit, a missing abort) is
// annotated at its name. On when the program's setting ANNOTATIONS is "github"
// (EXAMPLE_TEST_ANNOTATIONS here).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <runner/entry/user_reporters.hpp>
#include <runner/runner.hpp>

namespace {

// Workflow commands end at a line break, and "%" begins an escape: a message keeps
// neither raw.
std::string escape_data(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '%':
                escaped += "%25";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A property also ends at ":" (the message follows "::") and at "," (the next property).
std::string escape_property(std::string_view text) {
    std::string escaped;
    for (const char c : escape_data(text)) {
        if (c == ':')
            escaped += "%3A";
        else if (c == ',')
            escaped += "%2C";
        else
            escaped += c;
    }
    return escaped;
}

struct Failure {
    std::string_view file;
    std::string_view line;
    std::string_view column;
    std::string_view message;
};

constexpr std::string_view report_start = "\nthread '";
constexpr std::string_view report_place = ") panicked at ";
constexpr std::string_view backtrace_note = "\nnote: run with `";

// The failure report that starts at output[from] ("\nthread '"), or nothing when the
// text there is not one.
std::optional<Failure> failure_at(std::string_view output, std::size_t from) {
    const std::size_t header_end = output.find('\n', from + 1);
    if (header_end == std::string_view::npos)
        return std::nullopt;
    const std::string_view header = output.substr(from + 1, header_end - from - 1);
    const std::size_t place = header.find(report_place);
    if (place == std::string_view::npos || !header.ends_with(':'))
        return std::nullopt;
    // "F:L:C:", read from the right, since a file name may hold ":".
    std::string_view site = header.substr(place + report_place.size());
    site.remove_suffix(1);
    const std::size_t column_at = site.rfind(':');
    if (column_at == std::string_view::npos)
        return std::nullopt;
    const std::size_t line_at = site.rfind(':', column_at - 1);
    if (line_at == std::string_view::npos || column_at == 0)
        return std::nullopt;
    // The message runs to the next report, the backtrace note or the end of the output.
    const std::string_view rest = output.substr(header_end + 1);
    std::size_t end = std::min(rest.find(report_start), rest.find(backtrace_note));
    end = std::min(end, rest.size());
    std::string_view message = rest.substr(0, end);
    if (message.ends_with('\n'))
        message.remove_suffix(1);
    return Failure{site.substr(0, line_at), site.substr(line_at + 1, column_at - line_at - 1),
                   site.substr(column_at + 1), message};
}

class GithubAnnotations final : public runner::ReportFormatter {
  public:
    explicit GithubAnnotations(runner::OutputSink& out) : out_(out) {}

    runner::IoStatus on_result(const runner::TestDescriptor& desc,
                               const runner::TestOutcome& outcome,
                               std::optional<std::chrono::nanoseconds> /*exec_time*/,
                               std::string_view output,
                               const runner::RunState& /*state*/) override {
        if (!outcome.is_failure())
            return {};
        bool annotated = false;
        for (std::size_t at = output.find(report_start); at != std::string_view::npos;
             at = output.find(report_start, at + 1)) {
            if (std::optional<Failure> failure = failure_at(output, at)) {
                RUNNER_TRY(annotate(desc, *failure));
                annotated = true;
            }
        }
        if (annotated)
            return {};
        // No report to point at: the case's name stands for it.
        const std::string line = std::to_string(desc.start_line);
        const std::string column = std::to_string(desc.start_col);
        return annotate(desc, {desc.source_file, line, column, failure_text(outcome)});
    }

  private:
    static std::string_view failure_text(const runner::TestOutcome& outcome) {
        using Kind = runner::TestOutcome::Kind;
        if (outcome.kind() == Kind::time_limit_exceeded)
            return "the test took longer than its time limit";
        if (outcome.kind() == Kind::failed_with_message)
            return outcome.message();
        return "the test failed";
    }

    runner::IoStatus annotate(const runner::TestDescriptor& desc, const Failure& failure) {
        // Paths relative to the repository, with slashes, as on every platform.
        std::string file(failure.file);
        std::replace(file.begin(), file.end(), '\\', '/');
        std::string command = "::error file=" + escape_property(file);
        command += ",line=" + escape_property(failure.line);
        command += ",col=" + escape_property(failure.column);
        command += ",title=" + escape_property(desc.name);
        command += "::" + escape_data(failure.message) + "\n";
        return out_.write(command);
    }

    runner::OutputSink& out_;
};

runner::IoResult<std::unique_ptr<runner::ReportFormatter>> annotations(
    const runner::FormatRequest& request) {
    const char* setting = std::getenv(runner::setting_name("ANNOTATIONS").c_str());
    if (setting == nullptr || std::string_view(setting) != "github")
        return std::unique_ptr<runner::ReportFormatter>();
    return std::unique_ptr<runner::ReportFormatter>(
        std::make_unique<GithubAnnotations>(request.out));
}

}  // namespace

RUNNER_REPORT_RECORD(github_annotations, {.run = &annotations});
