// A record fed beside the report: each failure of a case as a workflow command that
// GitHub Actions turns into an annotation on the failing line,
//
//     ::error file=src/parse.cpp,line=12,col=5,title=parses_empty_input::message
//
// on standard output, where the job's runner reads it: one per failure record of the
// case, at the record's own place, its text as the message, so that it works whether
// the output is captured or not and in a case's own process alike. A failure without
// a place (a time limit, a crash) is annotated at the case's declaration. On when the
// program's setting ANNOTATIONS is "github" (EXAMPLE_TEST_ANNOTATIONS here).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// The place of a record, or the case's declaration when the failure has none (a
// time limit, a crash).
struct Place {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

class GithubAnnotations final : public runner::Reporter {
  public:
    explicit GithubAnnotations(runner::OutputSink& out) : out_(out) {}

    runner::IoStatus on_case_finish(const runner::CaseFinished& event) override {
        if (!event.outcome.is_failure())
            return {};
        const runner::TestDescriptor& desc = event.desc;
        const Place declaration{desc.source_file, desc.start_line, desc.start_col};
        for (const runner::FailureRecord& failure : event.failures.kept) {
            const Place place = failure.file.empty()
                                    ? declaration
                                    : Place{failure.file, failure.line, failure.column};
            RUNNER_TRY(annotate(desc, place, failure.text));
        }
        if (!event.failures.empty())
            return {};
        // Nothing recorded: the case's declaration stands for its failure.
        return annotate(desc, declaration, failure_text(event));
    }

  private:
    static std::string_view failure_text(const runner::CaseFinished& event) {
        using Kind = runner::TestOutcome::Kind;
        if (event.outcome.kind() == Kind::time_limit_exceeded)
            return "the test took longer than its time limit";
        if (!event.message.empty())
            return event.message;
        return "the test failed";
    }

    runner::IoStatus annotate(const runner::TestDescriptor& desc, const Place& place,
                              std::string_view message) {
        // Paths relative to the repository, with slashes, as on every platform.
        std::string file(place.file);
        std::replace(file.begin(), file.end(), '\\', '/');
        std::string command = "::error file=" + escape_property(file);
        command += ",line=" + std::to_string(place.line);
        command += ",col=" + std::to_string(place.column);
        command += ",title=" + escape_property(desc.name);
        command += "::" + escape_data(message) + "\n";
        return out_.write(command);
    }

    runner::OutputSink& out_;
};

runner::IoResult<std::unique_ptr<runner::Reporter>> annotations(
    const runner::ReporterRequest& request) {
    const char* setting = std::getenv(runner::setting_name("ANNOTATIONS").c_str());
    if (setting == nullptr || std::string_view(setting) != "github")
        return std::unique_ptr<runner::Reporter>();
    return std::unique_ptr<runner::Reporter>(std::make_unique<GithubAnnotations>(request.out));
}

}  // namespace

RUNNER_REPORT_RECORD(github_annotations, {.run = &annotations});
