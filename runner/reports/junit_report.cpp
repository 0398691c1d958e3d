#include "reports/junit_report.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "execution/large_buffer.hpp"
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

// The case's output as it printed it: the state's copy of a failure with a message
// ends with the "note: {message}" line that the console reports show.
std::string_view printed_output(const std::string& kept, const TestOutcome& outcome) {
    std::string_view output = kept;
    if (outcome.kind() == TestOutcome::Kind::failed_with_message) {
        const std::size_t note = std::string_view("note: ").size() + outcome.message().size();
        output.remove_suffix(std::min(note, output.size()));
    }
    return output;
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
                                std::optional<std::chrono::nanoseconds> exec_time, std::string_view,
                                const RunState& state) {
    const TestOutcome::Kind kind = outcome.kind();
    if (kind == TestOutcome::Kind::ignored)
        return {};  // no element
    const std::chrono::nanoseconds duration = exec_time.value_or(std::chrono::nanoseconds::zero());
    const RunState::Entries* entries = state.entries_for(kind);
    if (entries == nullptr)
        pending_.push_back(
            {outcome, duration, nullptr, 0, std::make_unique<const TestDescriptor>(desc)});
    else
        pending_.push_back({outcome, duration, entries, entries->size(), nullptr});
    return {};
}

IoResult<bool> JunitReport::on_run_finish(const RunState& state) {
    struct Element {
        const PendingResult& result;
        const TestDescriptor& desc;
        std::string_view output;
    };
    std::vector<Element> elements;
    elements.reserve(pending_.size());
    std::size_t size = 256;
    for (const PendingResult& result : pending_) {
        if (result.entries == nullptr) {
            elements.push_back({result, *result.desc, {}});
        } else {
            const auto& [desc, output] = result.entries->at(result.index);
            elements.push_back({result, desc, printed_output(output, result.outcome)});
        }
        const Element& element = elements.back();
        size += 256 + 2 * element.desc.name.size() + typical_cdata_size(element.output);
    }
    std::string doc;
    reserve_large(doc, size);
    doc.append(R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures=")");
    append_count(doc, state.failed);
    doc.append(R"(" tests=")");
    append_count(doc, state.total);
    doc.append(R"(" skipped=")");
    append_count(doc, state.ignored);
    doc.append(R"(" >)");
    for (const auto& [result, desc, output] : elements) {
        const JunitName name = junit_name(desc);
        const double time = seconds_of(result.duration);
        switch (result.outcome.kind()) {
            case TestOutcome::Kind::ok:
                append_testcase_start(doc, {}, name, time);
                if (state.show_output && !output.empty()) {
                    doc.push_back('>');
                    append_system_out(doc, output);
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
                if (!output.empty())
                    append_system_out(doc, output);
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
    elements.clear();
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
