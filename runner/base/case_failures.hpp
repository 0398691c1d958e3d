// The failures of a case, kept two ways. Counted with the first message: those it
// records and goes on after (its non-fatal checks, the aborts of the threads it
// started), which decide its outcome. Listed as data: every failure, fatal ones
// included, for the reports. Shared by the case's thread and every thread it starts,
// which may outlive the case, so it counts its owners itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include <runner/base/failure_record.hpp>

namespace runner {

class CaseFailures {
  public:
    // The first message is kept; later ones are counted.
    void record(std::string_view message);
    std::size_t count() const;
    std::string first_message() const;

    // Lists a failure of any kind; the count above stays as it is.
    void add(FailureRecord record);
    // The failures listed so far, first first; the list starts again empty.
    FailureRecords take_records();

    void retain() { owners_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (owners_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

  private:
    std::atomic<int> owners_{1};
    mutable std::mutex mutex_;
    std::size_t count_ = 0;
    std::string first_message_;
    FailureRecords records_;
};

// The calling thread's record, or null: a case makes none until it records a
// failure or starts a thread, so a case that does neither pays nothing.
CaseFailures* current_case_failures();

// Puts a record in place for the calling thread, which takes over the caller's share
// of it, and returns the one it had (whose share passes to the caller).
CaseFailures* exchange_case_failures(CaseFailures* failures);

// The record of the case the calling thread works for, made on first use; null on a
// thread that works for no case.
CaseFailures* case_failures_for_recording();

}  // namespace runner
