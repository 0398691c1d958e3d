// The parts of a run without threads, for tests of the scheduler, the deadlines and
// the fault ending: cases that run nowhere, ended when the test says so.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <runner/execution/case_order.hpp>
#include <runner/execution/case_starter.hpp>
#include <runner/execution/running_cases.hpp>

namespace runner::testing {

// Cases named "a", "b", ... in a selection of the table itself.
struct Cases {
    explicit Cases(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            TestCase test{TestDescriptor{}, TestBody::static_test([] { return TestFnResult{}; })};
            test.desc.name = std::string(1, static_cast<char>('a' + i));
            table.push_back(std::move(test));
        }
        selection.take_table(table);
    }
    std::vector<TestCase> table;
    Selection selection;
};

// Starts nothing: records what the run asks of it, and ends a running case when the
// run waits for a result, the newest or the oldest first. A case in `hanging` ends
// only when the test sends its result. `log` gets "join <name>" and "let go <name>".
class FakeStarter final : public CaseStarter {
  public:
    explicit FakeStarter(const Cases& cases, std::vector<std::string>* log = nullptr)
        : cases_(cases), log_(log) {}

    std::map<std::uint64_t, TestOutcome> outcomes;  // ok when not given
    // The outcomes of a case's attempts in turn, before `outcomes`; none: it hangs.
    std::map<std::uint64_t, std::vector<std::optional<TestOutcome>>> attempts;
    std::set<std::uint64_t> hanging;
    // Cases that end only once they have run that long, and what cases print at start
    // (their results' output too).
    std::map<std::uint64_t, std::chrono::milliseconds> runs_for;
    std::map<std::uint64_t, std::string> prints;
    // Cases that leave a thread behind holding their capture.
    std::set<std::uint64_t> leave_capture_held;
    bool newest_first = false;
    bool defer_joins = false;
    // What a case that was let go of sends once its next attempt has started, as a
    // worker the run let go of still may.
    std::optional<TestOutcome> late_result_of_let_go;

    std::vector<std::uint64_t> started;
    // As given, by start; weak, so that the run alone decides a buffer's reuse.
    std::vector<std::weak_ptr<CaptureBuffer>> captures;
    std::vector<std::uint64_t> joined;
    std::vector<std::uint64_t> let_go_ids;
    std::size_t most_in_flight = 0;

    void send(CompletedTest result) { sent_.push_back(std::move(result)); }

    // Cases are known by their id; results go back under the id the run sent.
    StartedCase start(const CaseRef&, std::uint64_t sent_id, std::uint64_t, bool,
                      std::shared_ptr<CaptureBuffer> capture) override {
        const std::uint64_t id = sent_id & ((std::uint64_t{1} << 48) - 1);
        if (const auto late = let_go_sent_.find(id);
            late != let_go_sent_.end() && late_result_of_let_go)
            sent_.push_back(CompletedTest{late->second, *late_result_of_let_go, std::nullopt, {}});
        sent_ids_[id] = sent_id;
        started.push_back(id);
        ++starts_[id];
        if (const auto printed = prints.find(id); printed != prints.end())
            capture->append(printed->second);
        captures.push_back(capture);
        if (leave_capture_held.count(id) != 0)
            held_.push_back(std::move(capture));
        started_at_[id] = Clock::now();
        unended_.push_back(id);
        in_flight_.insert(id);
        most_in_flight = std::max(most_in_flight, in_flight_.size());
        return StartedCase{std::nullopt, id + 1};
    }
    bool try_receive(CompletedTest& into) override {
        if (sent_.empty())
            end_one();
        if (sent_.empty())
            return false;
        into = std::move(sent_.front());
        sent_.pop_front();
        return true;
    }
    bool receive_until(Clock::time_point deadline, CompletedTest& into) override {
        if (try_receive(into))
            return true;
        std::this_thread::sleep_until(deadline);
        return try_receive(into);
    }
    bool joins_later(const StartedCase&) const override { return defer_joins; }
    void join(StartedCase&& case_started, CompletedTest&) override {
        const std::uint64_t id = case_started.key - 1;
        joined.push_back(id);
        in_flight_.erase(id);
        note("join " + cases_.selection[id].desc.name);
    }
    void let_go(StartedCase&& case_started) override {
        const std::uint64_t id = case_started.key - 1;
        let_go_ids.push_back(id);
        let_go_sent_[id] = sent_ids_[id];
        in_flight_.erase(id);
        note("let go " + cases_.selection[id].desc.name);
    }

  private:
    void end_one() {
        const Clock::time_point now = Clock::now();
        auto pick = [&](std::uint64_t id) {
            const auto duration = runs_for.find(id);
            return hanging.count(id) == 0 && !hangs_now(id) &&
                   (duration == runs_for.end() || now - started_at_[id] >= duration->second);
        };
        std::optional<std::uint64_t> id;
        if (newest_first) {
            const auto found = std::find_if(unended_.rbegin(), unended_.rend(), pick);
            if (found != unended_.rend()) {
                id = *found;
                unended_.erase(std::next(found).base());
            }
        } else if (const auto found = std::find_if(unended_.begin(), unended_.end(), pick);
                   found != unended_.end()) {
            id = *found;
            unended_.erase(found);
        }
        if (!id)
            return;
        const auto printed = prints.find(*id);
        sent_.push_back(CompletedTest{sent_ids_[*id], outcome_now(*id), std::nullopt,
                                      printed != prints.end() ? printed->second : std::string()});
    }
    // The entry of the case's current attempt in `attempts`, if it has one.
    const std::optional<TestOutcome>* attempt_now(std::uint64_t id) const {
        const auto listed = attempts.find(id);
        const std::size_t attempt = starts_.at(id) - 1;
        if (listed == attempts.end() || attempt >= listed->second.size())
            return nullptr;
        return &listed->second[attempt];
    }
    bool hangs_now(std::uint64_t id) const {
        const std::optional<TestOutcome>* attempt = attempt_now(id);
        return attempt != nullptr && !attempt->has_value();
    }
    TestOutcome outcome_now(std::uint64_t id) const {
        if (const std::optional<TestOutcome>* attempt = attempt_now(id))
            return **attempt;
        const auto outcome = outcomes.find(id);
        return outcome != outcomes.end() ? outcome->second : TestOutcome::ok();
    }
    void note(std::string event) {
        if (log_ != nullptr)
            log_->push_back(std::move(event));
    }

    const Cases& cases_;
    std::vector<std::string>* log_;
    std::deque<CompletedTest> sent_;
    std::vector<std::uint64_t> unended_;
    std::set<std::uint64_t> in_flight_;
    std::map<std::uint64_t, Clock::time_point> started_at_;
    std::map<std::uint64_t, std::size_t> starts_;
    std::map<std::uint64_t, std::uint64_t> sent_ids_;
    std::map<std::uint64_t, std::uint64_t> let_go_sent_;
    std::vector<std::shared_ptr<CaptureBuffer>> held_;
};

// A running case that started at `at`, with `printed` in its capture.
inline std::size_t enter_running(RunningCases& running, std::uint64_t id, RunClock::time_point at,
                                 const std::string& printed = {}) {
    auto capture = std::make_shared<CaptureBuffer>();
    capture->append(printed);
    const std::size_t place = running.enter(id, capture, at);
    running.at(place).started.key = id + 1;
    return place;
}

}  // namespace runner::testing
