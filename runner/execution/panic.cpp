/*
 * Raises check failures: each path builds a FailureRecord, joins the RUNNER_INFO lines in scope to
 * the message, writes and lists the report, then throws Panic with that same message. panic and
 * assert_eq_failed take the caller's source_location; panic_at and fail_at take a given
 * SourceSite.
 */
#include <runner/execution/panic.hpp>

#include <runner/execution/assertions.hpp>

namespace runner {
namespace {

SourceSite site_of(const std::source_location& where) {
    return {where.file_name(), where.line(), where.column()};
}

}  // namespace

std::string report_listed(FailureRecord record, std::string message, const SourceSite& where) {
    record.info = detail::InfoNode::append_context(message);
    report_and_record(std::move(record), where, message);
    return message;
}

void fail_at(FailureRecord record, std::string message, const SourceSite& where) {
    throw Panic(report_listed(std::move(record), std::move(message), where));
}

void panic_at(std::string message, const SourceSite& where) {
    FailureRecord record = failure_of(FailureRecord::Kind::panic);
    // The record keeps the message as given, before the context lines are joined to it.
    record.message = message;
    fail_at(std::move(record), std::move(message), where);
}

void panic(std::string message, std::source_location where) {
    panic_at(std::move(message), site_of(where));
}

void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                      std::source_location where) {
    // For example, left "1" and right "2" give "assertion `left == right` failed\n  left: 1\n
    // right: 2".
    std::string message = "assertion `left == right` failed\n  left: ";
    message.append(left_debug).append("\n right: ").append(right_debug);
    FailureRecord record = failure_of(FailureRecord::Kind::require);
    record.left = left_debug;
    record.right = right_debug;
    fail_at(std::move(record), std::move(message), site_of(where));
}

}  // namespace runner
