/*
 * Keeps the calling thread's failure record in a plain thread-local pointer. A record counts every
 * failure but keeps only the first message. One is allocated lazily, and only on a thread whose
 * case tag is nonzero.
 */
#include <runner/base/case_failures.hpp>

#include <new>
#include <utility>

#include <runner/base/fatal_events.hpp>

namespace runner {
namespace {

thread_local CaseFailures* thread_failures = nullptr;

}  // namespace

void CaseFailures::record(std::string_view message) {
    const std::lock_guard lock(mutex_);
    // The count rises before the test, so only the call that sees zero stores its message.
    if (count_++ == 0)
        first_message_ = message;
}

std::size_t CaseFailures::count() const {
    const std::lock_guard lock(mutex_);
    return count_;
}

std::string CaseFailures::first_message() const {
    const std::lock_guard lock(mutex_);
    return first_message_;
}

void CaseFailures::add(FailureRecord record) {
    const std::lock_guard lock(mutex_);
    records_.add(std::move(record));
}

FailureRecords CaseFailures::take_records() {
    const std::lock_guard lock(mutex_);
    return std::exchange(records_, FailureRecords{});
}

CaseFailures* current_case_failures() {
    return thread_failures;
}

CaseFailures* exchange_case_failures(CaseFailures* failures) {
    CaseFailures* previous = thread_failures;
    thread_failures = failures;
    return previous;
}

CaseFailures* case_failures_for_recording() {
    if (thread_failures == nullptr && thread_case_tag() != 0)
        thread_failures = new (std::nothrow) CaseFailures;
    return thread_failures;
}

}  // namespace runner
