#include "reports/junit_report.hpp"

#include <string>

#include "reports/cdata_text.hpp"
#include "reports/junit_names.hpp"
#include "reports/number_form.hpp"
#include "reports/xml_attribute.hpp"

namespace runner {
namespace {

// "<testcase classname=\"{class}\" name=\"{name}\" time=\"{time}\"", not yet closed.
void append_testcase_start(std::string& out, std::string_view class_prefix, const JunitName& name,
                           double time) {
    out.append("<testcase classname=\"");
    out.append(class_prefix);
    append_xml_attribute(out, name.class_name);
    out.append("\" name=\"");
    append_xml_attribute(out, name.name);
    out.append("\" time=\"");
    append_number(out, time);
    out.push_back('"');
}

void append_system_out(std::string& out, std::string_view output) {
    out.append("<system-out>");
    append_cdata_text(out, output);
    out.append("</system-out>");
}

}  // namespace

IoStatus JunitReport::on_run_start(std::uint64_t count, std::optional<std::uint64_t>) {
    // One result comes for each case; the list then never moves its entries.
    pending_.reserve(count);
    return out_.write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

IoStatus JunitReport::on_result(const TestDescriptor& desc, const TestOutcome& outcome,
                                std::optional<std::chrono::nanoseconds> exec_time,
                                std::string_view output, const RunState&) {
    pending_.push_back(
        {desc, outcome, exec_time.value_or(std::chrono::nanoseconds::zero()), std::string(output)});
    return {};
}

IoResult<bool> JunitReport::on_run_finish(const RunState& state) {
    std::string doc;
    std::size_t estimate = 256;
    for (const PendingResult& result : pending_)
        estimate +=
            256 + result.desc.name.size() + result.output.size() + result.output.size() / 16;
    doc.reserve(estimate);
    doc.append(R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures=")");
    append_count(doc, state.failed);
    doc.append(R"(" tests=")");
    append_count(doc, state.total);
    doc.append(R"(" skipped=")");
    append_count(doc, state.ignored);
    doc.append(R"(" >)");
    for (const PendingResult& result : pending_) {
        const JunitName name = junit_name(result.desc);
        const double time = seconds_of(result.duration);
        switch (result.outcome.kind()) {
            case TestOutcome::Kind::ok:
                append_testcase_start(doc, {}, name, time);
                if (state.show_output && !result.output.empty()) {
                    doc.push_back('>');
                    append_system_out(doc, result.output);
                    doc.append("</testcase>");
                } else {
                    doc.append("/>");
                }
                break;
            case TestOutcome::Kind::failed:
            case TestOutcome::Kind::failed_with_message:
                append_testcase_start(doc, {}, name, time);
                if (result.outcome.kind() == TestOutcome::Kind::failed) {
                    doc.append(R"(><failure type="assert"/>)");
                } else {
                    doc.append(R"(><failure message=")");
                    append_xml_attribute(doc, result.outcome.message());
                    doc.append(R"(" type="assert"/>)");
                }
                if (!result.output.empty())
                    append_system_out(doc, result.output);
                doc.append("</testcase>");
                break;
            case TestOutcome::Kind::time_limit_exceeded:
                append_testcase_start(doc, {}, name, time);
                doc.append(R"(><failure type="timeout"/></testcase>)");
                break;
            case TestOutcome::Kind::ignored:
                break;
            case TestOutcome::Kind::bench:
                append_testcase_start(doc, "benchmark::", name, result.outcome.samples().sum);
                doc.append(" />");
                break;
        }
    }
    doc.append("<system-out/><system-err/></testsuite></testsuites>\n");
    pending_.clear();
    RUNNER_TRY(out_.write(doc));
    return state.failed == 0;
}

IoStatus JunitReport::on_merged_doctests_times(double total_seconds, double compilation_seconds) {
    std::string text(R"(<report total_time=")");
    append_number(text, total_seconds);
    text.append(R"(" compilation_time=")");
    append_number(text, compilation_seconds);
    text.append("\"></report>\n");
    return out_.write(text);
}

}  // namespace runner
