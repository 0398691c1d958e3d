// The cases a run has started and not yet delivered, with what it holds of each.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <runner/base/capture_buffer.hpp>
#include <runner/core/run_options.hpp>
#include <runner/execution/case_starter.hpp>

namespace runner {

using RunClock = std::chrono::steady_clock;

struct RunningCase {
    std::uint64_t id;
    std::shared_ptr<CaptureBuffer> capture;
    StartedCase started;
    RunClock::time_point started_at;
    std::uint64_t order;  // the how-manieth case started
    // The id its starter knows it by: a later attempt's differs from its id, so that
    // what an attempt the run let go of still sends is never taken for the next one's.
    std::uint64_t sent_id;
};

// The id under which an attempt of a case is started and sends its result.
inline std::uint64_t attempt_id(std::uint64_t id, std::uint64_t attempt) {
    return id | (attempt & 0xFFFF) << 48;
}

// At most as many as run at once, so a list searched from the front serves.
class RunningCases {
  public:
    // `timed`: whether the run reports how long its cases took.
    explicit RunningCases(bool timed) : timed_(timed) {}

    // Room for as many as will run at once.
    void reserve(std::size_t at_once) { entries_.reserve(at_once); }

    // Enters a case that is about to start and returns its place, valid until the
    // next change.
    std::size_t enter(std::uint64_t id, std::shared_ptr<CaptureBuffer> capture,
                      RunClock::time_point now, std::uint64_t attempt = 0) {
        entries_.push_back(RunningCase{id, std::move(capture), StartedCase{}, now, started_++,
                                       attempt_id(id, attempt)});
        return entries_.size() - 1;
    }
    RunningCase& at(std::size_t place) { return entries_[place]; }

    // The running case of that id, or null.
    RunningCase* find(std::uint64_t id) {
        for (RunningCase& running : entries_)
            if (running.id == id)
                return &running;
        return nullptr;
    }
    // The running case whose attempt sent the result, which then carries the case's
    // id; null for a result of a case or attempt that was let go.
    RunningCase* claim(CompletedTest& result) {
        for (RunningCase& running : entries_)
            if (running.sent_id == result.id) {
                result.id = running.id;
                return &running;
            }
        return nullptr;
    }
    bool contains(std::uint64_t id) const {
        for (const RunningCase& running : entries_)
            if (running.id == id)
                return true;
        return false;
    }

    // Takes the case out of the running ones; their order does not matter.
    RunningCase take(RunningCase& running) {
        RunningCase taken = std::move(running);
        if (&running != &entries_.back())
            running = std::move(entries_.back());
        entries_.pop_back();
        return taken;
    }
    void clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::vector<RunningCase>::iterator begin() { return entries_.begin(); }
    std::vector<RunningCase>::iterator end() { return entries_.end(); }
    std::vector<RunningCase>::const_iterator begin() const { return entries_.begin(); }
    std::vector<RunningCase>::const_iterator end() const { return entries_.end(); }

    // How long a case that ends without a result of its own ran, when the run times
    // its cases.
    std::optional<std::chrono::nanoseconds> time_so_far(const RunningCase& running,
                                                        RunClock::time_point now) const {
        if (!timed_)
            return std::nullopt;
        return now - running.started_at;
    }

  private:
    bool timed_;
    std::vector<RunningCase> entries_;
    std::uint64_t started_ = 0;
};

// Whether a run reports how long its cases took: for the reports, or for a record.
inline bool times_cases(const RunOptions& options) {
    return options.time_options.has_value() || options.measure_times;
}

}  // namespace runner
