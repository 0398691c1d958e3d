/*
 * Keeps the shared fatal-event state in atomics: a phase that moves from idle to armed to ending,
 * the held event's fields, the inline ending, the grace, and a case tag for each thread. arm()
 * stores the phase last, so a reader that sees armed() also sees the ending and grace. hold()
 * records an event only when its compare-exchange moves the phase from armed to ending, so it
 * accepts just one event per arming. held() reports the event only once held_published is set, and
 * that flag is stored after every field.
 */
#include <runner/base/fatal_event_state.hpp>

#include <algorithm>
#include <atomic>

namespace runner {
namespace {

enum Phase : int { idle, armed_phase, ending_phase };
std::atomic<int> phase{idle};

std::atomic<int> held_kind{0};
std::atomic<int> held_signal{0};
std::atomic<int> held_status{0};
std::atomic<bool> held_has_status{false};
std::atomic<std::uint64_t> held_tag{0};
// Set once the fields above describe the held event.
std::atomic<bool> held_published{false};
std::atomic<InlineEnding> ending_inline{nullptr};
std::atomic<unsigned> grace{5};

// Being thread-local, the tag belongs to each thread separately; it starts at 0, which means no
// case.
thread_local std::uint64_t case_tag = 0;

}  // namespace

namespace fatal_state {

void arm(InlineEnding inline_ending, std::chrono::seconds grace_time) {
    ending_inline.store(inline_ending);
    // The grace is clamped to between 1 and 3600 seconds: 0 becomes 1, and 7200 becomes 3600.
    grace.store(static_cast<unsigned>(std::clamp<std::chrono::seconds::rep>(
        grace_time.count(), 1, std::chrono::seconds::rep{3600})));
    held_published.store(false);
    phase.store(armed_phase);
}

bool disarm() {
    int expected = armed_phase;
    // This fails once hold() has moved the phase to ending, so disarming can never discard an
    // event that is already held.
    if (!phase.compare_exchange_strong(expected, idle))
        return false;
    ending_inline.store(nullptr);
    return true;
}

bool armed() {
    return phase.load() == armed_phase;
}

bool ending() {
    return phase.load() == ending_phase;
}

bool hold(FatalEvent::Kind kind, int sig, std::optional<int> status, std::uint64_t tag) {
    int expected = armed_phase;
    if (!phase.compare_exchange_strong(expected, ending_phase))
        return false;
    held_kind.store(static_cast<int>(kind));
    held_signal.store(sig);
    held_status.store(status.value_or(0));
    held_has_status.store(status.has_value());
    held_tag.store(tag);
    held_published.store(true);
    return true;
}

FatalEvent held_now() {
    FatalEvent event;
    event.kind = static_cast<FatalEvent::Kind>(held_kind.load());
    event.signal = held_signal.load();
    if (held_has_status.load())
        event.exit_status = held_status.load();
    event.case_tag = held_tag.load();
    return event;
}

std::optional<FatalEvent> held() {
    if (!held_published.load())
        return std::nullopt;
    return held_now();
}

InlineEnding inline_ending() {
    return ending_inline.load();
}

unsigned grace_seconds() {
    return grace.load();
}

}  // namespace fatal_state

void set_thread_case_tag(std::uint64_t tag) {
    case_tag = tag;
}

std::uint64_t thread_case_tag() {
    return case_tag;
}

std::optional<FatalEvent> held_fatal_event() {
    return fatal_state::held();
}

}  // namespace runner
