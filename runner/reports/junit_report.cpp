/*
 * Builds the JUnit XML of a run. on_run_start writes the declaration when this run opens the
 * document, and on_result renders each case into testcases_ as it arrives. on_run_finish writes,
 * in one write, the <testsuite> opening (whose counts are known only then), the elements and the
 * closing. testcases_ starts with head_room spaces that the opening overwrites from their end, so
 * the elements are never copied to make room. With iterations each run adds one <testsuite>: the
 * first opens <testsuites> and on_iterations_finish closes it.
 */
#include <runner/reports/junit_report.hpp>

#include <algorithm>
#include <span>
#include <string>

#include <runner/base/large_buffer.hpp>
#include <runner/reports/cdata_text.hpp>
#include <runner/reports/junit_names.hpp>
#include <runner/reports/number_form.hpp>
#include <runner/reports/xml_attribute.hpp>

namespace runner {
namespace {

// "<testcase classname=\"{class}\" name=\"{name}\" time=\"{time}\"", not yet closed.
void append_testcase_start(std::string& out, std::string_view class_prefix, const JunitName& name,
                           double time) {
    out.append("<testcase classname=\"");
    // class_prefix goes in unescaped before the escaped class name: a benchmark whose class is a
    // gets classname="benchmark::a".
    out.append(class_prefix);
    append_xml_attribute(out, name.class_name);
    out.append("\" name=\"");
    append_xml_attribute(out, name.name);
    out.append("\" time=\"");
    append_number(out, time);
    out.push_back('"');
}

constexpr std::string_view document_head = "<testsuites>";
constexpr std::string_view suite_head = R"(<testsuite name="test" package="test" id=")";

// The suite's opening, and the document's with the first, whose counts are known only
// at the end.
std::string suite_start(const RunState& state, bool opens_document, std::uint64_t id) {
    // Only an opening run puts <testsuites> in front; errors is always 0 and the counts come from
    // state.
    std::string head(opens_document ? document_head : std::string_view());
    head.append(suite_head);
    append_count(head, id);
    head.append(R"(" errors="0" failures=")");
    append_count(head, state.failed);
    head.append(R"(" tests=")");
    append_count(head, state.total);
    head.append(R"(" skipped=")");
    append_count(head, state.ignored);
    head.append(R"(" >)");
    return head;
}

// Room before the elements for the longest opening: four counts of up to 20 digits.
constexpr std::size_t head_room = document_head.size() + suite_head.size() + 80 + 48;

void append_system_out(std::string& out, std::string_view output) {
    out.append("<system-out>");
    append_cdata_text(out, output);
    out.append("</system-out>");
}

// One `element` per failed attempt, oldest first, with its message, its type and what
// it printed, as CI readers of reruns take them.
void append_attempts(std::string& doc, std::string_view element,
                     std::span<const FailedAttempt> attempts) {
    for (const FailedAttempt& attempt : attempts) {
        doc.push_back('<');
        doc.append(element);
        // Only a failure with a message gets the message attribute; a time-limit failure is typed
        // "timeout", anything else "assert".
        if (attempt.outcome.kind() == TestOutcome::Kind::failed_with_message) {
            doc.append(R"( message=")");
            append_xml_attribute(doc, attempt.outcome.message());
            doc.push_back('"');
        }
        doc.append(attempt.outcome.kind() == TestOutcome::Kind::time_limit_exceeded
                       ? R"( type="timeout")"
                       : R"( type="assert")");
        // With no output the element closes itself.
        if (attempt.output.empty()) {
            doc.append("/>");
            continue;
        }
        doc.push_back('>');
        append_system_out(doc, attempt.output);
        doc.append("</").append(element).push_back('>');
    }
}

// Room for the attempts' elements.
std::size_t attempts_size(std::span<const FailedAttempt> attempts) {
    std::size_t size = 0;
    for (const FailedAttempt& attempt : attempts)
        size += 96 + attempt.outcome.message().size() * 6 + typical_cdata_size(attempt.output);
    return size;
}

}  // namespace

IoStatus JunitReport::on_run_start(std::uint64_t, std::optional<std::uint64_t>) {
    // Only the run that opens the document writes the declaration; count and seed are not used.
    if (!opens_document())
        return {};
    return out_.write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

IoStatus JunitReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                std::optional<std::chrono::nanoseconds> exec_time,
                                std::string_view output, const RunState& state) {
    const TestOutcome::Kind kind = outcome.kind();
    // An ignored or skipped case has no element; one the run never started has, so
    // that the document names every selected case.
    if (kind == TestOutcome::Kind::ignored || kind == TestOutcome::Kind::skipped)
        return {};
    // The first element of a run goes after head_room spaces, the room the opening later fills.
    if (testcases_.empty())
        testcases_.assign(head_room, ' ');
    const bool shows_output = kind == TestOutcome::Kind::failed ||
                              kind == TestOutcome::Kind::failed_with_message ||
                              (kind == TestOutcome::Kind::ok && state.show_output);
    // Output is kept only for failures, and for passes when the run shows output; other kinds
    // write none.
    if (!shows_output)
        output = {};
    // Room for the whole element, so that a large output is converted into its place
    // once; small elements grow the document by doubling.
    const std::size_t needed = testcases_.size() + 256 + 2 * desc.name.size() +
                               outcome.message().size() * 6 + typical_cdata_size(output) +
                               attempts_size(state.attempts);
    // Capacity at least doubles: with capacity 1000, needing 1200 reserves 2000, while needing
    // 5000 reserves 5000.
    if (needed > testcases_.capacity())
        reserve_large(testcases_, std::max(needed, 2 * testcases_.capacity()));

    const JunitName name = junit_name(desc);
    // A case with no time gets 0.
    const double time = seconds_of(exec_time.value_or(std::chrono::nanoseconds::zero()));
    std::string& doc = testcases_;
    switch (kind) {
        case TestOutcome::Kind::ok:
            append_testcase_start(doc, {}, name, time);
            // A pass after failed attempts lists them as flakyFailure elements; with nothing to
            // add the element closes itself.
            if (!output.empty() || !state.attempts.empty()) {
                doc.push_back('>');
                append_attempts(doc, "flakyFailure", state.attempts);
                if (!output.empty())
                    append_system_out(doc, output);
                doc.append("</testcase>");
            } else {
                doc.append("/>");
            }
            break;
        case TestOutcome::Kind::failed:
        case TestOutcome::Kind::failed_with_message:
            append_testcase_start(doc, {}, name, time);
            if (kind == TestOutcome::Kind::failed) {
                doc.append(R"(><failure type="assert"/>)");
            } else {
                doc.append(R"(><failure message=")");
                append_xml_attribute(doc, outcome.message());
                doc.append(R"(" type="assert"/>)");
            }
            // Earlier failed attempts follow the failure as rerunFailure elements.
            append_attempts(doc, "rerunFailure", state.attempts);
            if (!output.empty())
                append_system_out(doc, output);
            doc.append("</testcase>");
            break;
        case TestOutcome::Kind::time_limit_exceeded:
            append_testcase_start(doc, {}, name, time);
            // No system-out here: output was cleared above for this kind.
            doc.append(R"(><failure type="timeout"/>)");
            append_attempts(doc, "rerunFailure", state.attempts);
            doc.append("</testcase>");
            break;
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::skipped:
            break;
        case TestOutcome::Kind::not_run:
            append_testcase_start(doc, {}, name, time);
            // A case the run did not start appears as skipped, with the outcome's message.
            doc.append(R"(><skipped message=")");
            append_xml_attribute(doc, outcome.message());
            doc.append(R"("/></testcase>)");
            break;
        case TestOutcome::Kind::bench:
            // A benchmark's time is the sum of its samples, not exec_time.
            append_testcase_start(doc, "benchmark::", name, outcome.samples().sum);
            doc.append(" />");
            break;
    }
    // Nothing is written until the run finishes, so a result always succeeds.
    return {};
}

IoStatus JunitReport::on_run_finish(const RunState& state) {
    // The rest of the document in one piece: the opening fills the end of the room
    // left before the elements.
    std::string doc;
    // Swapping leaves testcases_ empty, so the next iteration's run starts its own elements.
    doc.swap(testcases_);
    if (doc.empty())
        doc.assign(head_room, ' ');
    const std::string head = suite_start(state, opens_document(), iteration_.value_or(0));
    // E.g. with head_room 182 and an opening of 104 bytes, the opening fills bytes 78 to 181 and
    // the write skips the 78 spaces before it.
    const std::size_t start = head_room - head.size();
    doc.replace(start, head.size(), head);
    // Only a run that closes the document writes </testsuites>; an iteration's run leaves that to
    // on_iterations_finish.
    append_large(doc, closes_document() ? "<system-out/><system-err/></testsuite></testsuites>\n"
                                        : "<system-out/><system-err/></testsuite>");
    RUNNER_TRY(out_.write(std::string_view(doc).substr(start)));
    return {};
}

IoStatus JunitReport::on_iterations_finish() {
    // Ends the document that the iterations' runs share.
    return out_.write("</testsuites>\n");
}

IoStatus JunitReport::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    // The doctest times go out as their own element, written at once rather than held for the
    // document.
    std::string text(R"(<report total_time=")");
    append_number(text, total_seconds);
    text.append(R"(" compilation_time=")");
    append_number(text, compilation_seconds);
    text.append("\"></report>\n");
    return out_.write(text);
}

}  // namespace runner
