#include <runner/execution/failure_hook.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include <runner/base/capture.hpp>
#include <runner/base/fatal_events.hpp>
#include <runner/base/fd_write.hpp>
#include <runner/base/forked_child.hpp>
#include <runner/base/stream_routing.hpp>

namespace runner {
namespace {

// The handler the hook stands in front of; read by whichever thread ends the process.
std::atomic<std::terminate_handler> next_handler{nullptr};
bool installed = false;
std::mutex install_mutex;

[[noreturn]] void end_process() {
    // The run reports this thread's abort itself, with its captured output, and ends
    // the process after it: the streams stay free for its reports. A child a case
    // forked writes nothing of the run's: its captured bytes are a copy.
    if (fatal_events_held_back_for_this_thread() || in_forked_child()) {
        if (const std::terminate_handler next = next_handler.load(); next != nullptr)
            next();
        std::abort();
    }
    // Held until the process ends; the writes below re-enter them on this thread.
    // The C streams' own locks first: a call that writes twice (puts) finishes whole.
    hold_c_streams();
    std_streams_lock().lock();
    if (CaptureBuffer* const buffer = exchange_capture(nullptr)) {
        if (const auto bytes = buffer->try_take())
            (void)write_all(1, *bytes);  // the process is ending either way
    }
    if (const std::terminate_handler next = next_handler.load(); next != nullptr)
        next();
    std::abort();
}

}  // namespace

void install_process_ending_hook() {
    std::lock_guard lock(install_mutex);
    if (installed)
        return;
    next_handler.store(std::set_terminate(&end_process));
    installed = true;
}

void restore_default_failure_reporting() {
    std::lock_guard lock(install_mutex);
    if (!installed)
        return;
    std::set_terminate(next_handler.load());
    installed = false;
}

}  // namespace runner
