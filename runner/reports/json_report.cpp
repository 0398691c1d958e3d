/*
 * Writes the JSON event stream: each callback builds one Record in memory, adds its members in a
 * fixed order and hands the finished line to the sink in one write, returning that write's status.
 * Fixed words go in as they stand, while names, paths, messages and output go through
 * append_json_escaped. A result adds its output and failure reason through append_ending. A case
 * with earlier failed attempts adds them as nested Records, each closed with close() and joined
 * into an array that raw() inserts.
 */
#include <runner/reports/json_report.hpp>

#include <span>
#include <string>

#include <runner/reports/json_escape.hpp>
#include <runner/reports/number_form.hpp>

namespace runner {
namespace {

// One record, built in memory: "{ " members joined by ", " " }" and a line feed.
class Record {
  public:
    Record() {
        // Room for a whole record without captured output, so that it is allocated once.
        text_.reserve(160);
        text_.append("{ ");
    }

    // The value is copied without escaping, so it suits only keys and words the program chooses
    // rather than test data.
    Record& word(std::string_view key, std::string_view value) {
        begin(key);
        text_.push_back('"');
        text_.append(value);
        text_.push_back('"');
        return *this;
    }
    // A string from data, escaped.
    Record& text(std::string_view key, std::string_view value) {
        begin(key);
        text_.push_back('"');
        append_json_escaped(text_, value);
        text_.push_back('"');
        return *this;
    }
    Record& count(std::string_view key, std::uint64_t value) {
        begin(key);
        append_count(text_, value);
        return *this;
    }
    Record& number(std::string_view key, double value) {
        begin(key);
        append_number(text_, value);
        return *this;
    }
    Record& flag(std::string_view key, bool value) {
        begin(key);
        text_.append(value ? "true" : "false");
        return *this;
    }
    Record& seconds(std::string_view key, std::optional<std::chrono::nanoseconds> duration) {
        // With no duration the record is left as it is, so the key is absent rather than 0.
        return duration ? number(key, seconds_of(*duration)) : *this;
    }

    // A value written as it stands: an array or an object made elsewhere.
    Record& raw(std::string_view key, std::string_view value) {
        begin(key);
        text_.append(value);
        return *this;
    }
    // The record as an object inside another.
    std::string close() {
        text_.append(" }");
        return std::move(text_);
    }

    IoStatus write_to(OutputSink& out) {
        // The closing brace and line feed make each event one line, sent to the sink in a single
        // write.
        text_.append(" }\n");
        return out.write(text_);
    }

  private:
    void begin(std::string_view key) {
        // The separator goes before every member but the first, e.g. word("type",
        // "suite").word("event", "started") gives { "type": "suite", "event": "started".
        if (!first_)
            text_.append(", ");
        first_ = false;
        text_.push_back('"');
        text_.append(key);
        text_.append("\": ");
    }

    std::string text_;
    bool first_ = true;
};

std::string_view result_event(TestOutcome::Kind kind) {
    // ok maps to "ok"; ignored, skipped and not_run map to "ignored"; every failure kind and bench
    // fall through to "failed", as does any value outside the listed ones.
    switch (kind) {
        case TestOutcome::Kind::ok:
            return "ok";
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::skipped:
        case TestOutcome::Kind::not_run:
            return "ignored";
        case TestOutcome::Kind::failed:
        case TestOutcome::Kind::failed_with_message:
        case TestOutcome::Kind::time_limit_exceeded:
        case TestOutcome::Kind::bench:
            break;
    }
    return "failed";
}

// The output a failed or shown result carries, and why it failed.
void append_ending(Record& record, const TestDescriptor& desc, const TestOutcome& outcome,
                   std::string_view output, bool shows_output) {
    const TestOutcome::Kind kind = outcome.kind();
    if (!output.empty() && shows_output)
        record.text("stdout", output);
    // At most one explanation is added, tried in this order: the outcome's own message, the ignore
    // message of an ignored case that has one, then the time-limit reason.
    if (kind == TestOutcome::Kind::failed_with_message)
        record.text("message", outcome.message());
    else if (outcome.is_ignored() && desc.ignore_message)
        record.text("message", *desc.ignore_message);
    else if (kind == TestOutcome::Kind::time_limit_exceeded)
        record.word("reason", "time limit exceeded");
}

// "flaky" for a case that passed after failing, the number of attempts, and each
// failed attempt as an object of its own, oldest first.
void append_attempts(Record& record, const TestDescriptor& desc, const TestOutcome& outcome,
                     std::span<const FailedAttempt> attempts) {
    // A final outcome that is not a failure, after earlier failed attempts, marks the case flaky.
    if (!outcome.is_failure())
        record.flag("flaky", true);
    // The final attempt is counted too: two failed attempts then a pass give attempts 3.
    record.count("attempts", attempts.size() + 1);
    std::string list = "[";
    for (const FailedAttempt& attempt : attempts) {
        // More than "[" means an element is already there, so a separator is needed.
        if (list.size() > 1)
            list.append(", ");
        Record failed;
        failed.word("event", "failed").seconds("exec_time", attempt.exec_time);
        // Failed attempts always carry their output when it is not empty, whatever show_output
        // says.
        append_ending(failed, desc, attempt.outcome, attempt.output, true);
        list.append(failed.close());
    }
    list.push_back(']');
    record.raw("failed_attempts", list);
}

}  // namespace

IoStatus JsonReport::on_discovery_start() {
    return Record().word("type", "suite").word("event", "discovery").write_to(out_);
}

IoStatus JsonReport::on_test_discovered(const TestDescriptor& desc, std::string_view kind_label) {
    return Record()
        .word("type", kind_label)
        .word("event", "discovered")
        .text("name", desc.name)
        .flag("ignore", desc.ignore)
        .text("ignore_message", desc.ignore_message ? *desc.ignore_message : std::string_view())
        .text("source_path", desc.source_file)
        .count("start_line", desc.start_line)
        .count("start_col", desc.start_col)
        .count("end_line", desc.end_line)
        .count("end_col", desc.end_col)
        .write_to(out_);
}

IoStatus JsonReport::on_discovery_finish(const ListingCounts& counts) {
    return Record()
        .word("type", "suite")
        .word("event", "completed")
        .count("tests", counts.tests)
        .count("benchmarks", counts.benchmarks)
        .count("total", counts.tests + counts.benchmarks)
        .count("ignored", counts.ignored)
        .write_to(out_);
}

IoStatus JsonReport::on_run_start(std::uint64_t count, std::optional<std::uint64_t> shuffle_seed) {
    Record record;
    record.word("type", "suite").word("event", "started").count("test_count", count);
    // The key appears only when a seed is given.
    if (shuffle_seed)
        record.count("shuffle_seed", *shuffle_seed);
    return record.write_to(out_);
}

IoStatus JsonReport::on_test_start(const TestDescriptor& desc) {
    return Record()
        .word("type", "test")
        .word("event", "started")
        .text("name", desc.name)
        .write_to(out_);
}

IoStatus JsonReport::on_timeout(const TestDescriptor& desc) {
    return Record()
        .word("type", "test")
        .word("event", "timeout")
        .text("name", desc.name)
        .write_to(out_);
}

IoStatus JsonReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                               std::optional<std::chrono::nanoseconds> exec_time,
                               std::string_view output, const RunState& state) {
    const TestOutcome::Kind kind = outcome.kind();
    // A benchmark result gets a record of its own, with no event, time, output or attempts.
    if (kind == TestOutcome::Kind::bench) {
        const BenchSamples& samples = outcome.samples();
        Record record;
        record.word("type", "bench")
            .text("name", desc.name)
            .number("median", samples.median)
            .number("deviation", samples.spread());
        // A throughput of 0 leaves the key out.
        if (samples.mb_per_second != 0)
            record.count("mib_per_second", samples.mb_per_second);
        return record.write_to(out_);
    }
    Record record;
    record.word("type", "test").text("name", desc.name).word("event", result_event(kind));
    record.seconds("exec_time", exec_time);
    // Output is shown for every kind but ok, and for ok only when the run asks to show output.
    append_ending(record, desc, outcome, output,
                  kind != TestOutcome::Kind::ok || state.show_output);
    // Only a case with earlier failed attempts gets the attempt members.
    if (!state.attempts.empty())
        append_attempts(record, desc, outcome, state.attempts);
    return record.write_to(out_);
}

IoStatus JsonReport::on_run_finish(const RunState& state) {
    Record record;
    record.word("type", "suite")
        .word("event", state.run_passed() ? "ok" : "failed")
        .count("passed", state.passed)
        .count("failed", state.failed)
        .count("ignored", state.ignored)
        .count("measured", state.measured)
        .count("filtered_out", state.filtered_out);
    // Only a run whose failed cases run again can have flaky ones.
    if (state.retries != 0)
        record.count("flaky", state.flaky);
    // exec_time is added last, and only when the run's time is known.
    return record.seconds("exec_time", state.exec_time).write_to(out_);
}

IoStatus JsonReport::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    return Record()
        .word("type", "report")
        .number("total_time", total_seconds)
        .number("compilation_time", compilation_seconds)
        .write_to(out_);
}

}  // namespace runner
