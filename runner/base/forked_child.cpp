#include <runner/base/forked_child.hpp>

#include <atomic>
#include <cstdlib>

namespace runner {
namespace {

// 0 until a run starts: before that no process is the run's.
std::atomic<std::uint64_t> run_process{0};

}  // namespace

void record_run_process() {
    run_process.store(current_process_id());
}

bool in_forked_child() {
    const std::uint64_t recorded = run_process.load();
    return recorded != 0 && recorded != current_process_id();
}

void end_forked_child(int status) {
    std::_Exit(status);
}

}  // namespace runner
