// Whole-process scenarios for the execution tests: each ends or reports in a way
// that only another process can observe. Usage: execution_scenarios <name>.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include <runner/base/stream_routing.hpp>
#include <runner/execution/failure_hook.hpp>
#include <runner/execution/panic.hpp>
#include <runner/execution/result_queue.hpp>
#include <runner/execution/start_case.hpp>
#include "execution/case_helpers.hpp"

namespace {

using namespace runner;
using testing::make_case;
using testing::run_case;
using namespace std::chrono_literals;

TestFnResult fail_at_line_5() {
    panic_at("failed on purpose", {"s.cpp", 5, 1});
}

// Two failing cases, then an abort on the main thread without capture: only the
// first report of the process carries the stack-trace note.
void two_failures() {
    for (const char* name : {"first", "second"})
        std::cout << "[" << run_case(make_case(name, fail_at_line_5)).output << "]\n";
    try {
        panic_at("main gives up", {"m.cpp", 1, 2});
    } catch (const Panic&) {
        std::cout << "[main done]\n";
    }
}

// A worker stack as the process's setting makes it.
void worker_stack() {
    run_case(make_case("stack",
                       [] {
                           pthread_attr_t attr;
                           std::size_t size = 0;
                           pthread_getattr_np(pthread_self(), &attr);
                           pthread_attr_getstacksize(&attr, &size);
                           pthread_attr_destroy(&attr);
                           std::fprintf(stderr, "%zu\n", size);  // uncaptured below
                           return TestFnResult{};
                       }),
             [] {
                 RunOptions options;
                 options.no_capture = true;
                 return options;
             }());
}

// Thread creation fails for a reason other than a limit; the runner's entry ends
// the process with 101 for an abort on the main thread.
void spawn_failure() {
    ExecutionSeams failing;
    failing.spawn = [](ThreadHandle&, ThreadStart, void*) { return EPERM; };
    auto results = std::make_shared<ResultQueue>();
    const TestCase never = make_case("never", [] { return TestFnResult{}; });
    try {
        start_case(never, 0, false, {}, results, failing);
    } catch (const Panic&) {
        std::exit(101);
    }
    std::exit(0);
}

// Uncaptured output from another thread, until the process ends.
void start_noise() {
    std::thread([] {
        while (true) {
            std::printf("noise\n");
            std::this_thread::sleep_for(50us);
        }
    }).detach();
    std::this_thread::sleep_for(20ms);
}

void throw_through_noexcept(std::function<void()> raise) noexcept {
    raise();
}

// A failure that cannot be caught ends the process from a case's worker (or from a
// thread the case started); the case's captured output comes out first.
void end_in_case(std::function<void()> raise, bool from_child) {
    install_process_ending_hook();
    (void)install_capture_routing();  // before another thread prints, as a run does
    start_noise();
    run_case(make_case("ending", [raise, from_child] {
        std::cout << "captured line\n";
        if (from_child)
            std::thread([raise] { raise(); }).join();
        else
            throw_through_noexcept(raise);
        return TestFnResult{};
    }));
    std::exit(0);  // not reached
}

// Fail-fast leaves workers running while the process exits.
void abandon_workers() {
    auto results = std::make_shared<ResultQueue>();
    // Never destroyed: the workers still run as the process exits.
    auto& table = *new std::vector<TestCase>;
    table.reserve(4);
    for (int i = 0; i < 4; ++i) {
        (void)start_case(table.emplace_back(make_case("busy" + std::to_string(i),
                                                      [] {
                                                          std::thread([] {
                                                              while (true)
                                                                  std::cout << "child output\n";
                                                          }).detach();
                                                          while (true)
                                                              std::printf("worker output %d\n", 1);
                                                          return TestFnResult{};
                                                      })),
                         static_cast<std::uint64_t>(i), false, {}, results);
    }
    std::this_thread::sleep_for(10ms);
    std::exit(101);
}

const std::map<std::string, std::function<void()>> scenarios = {
    {"two_failures", two_failures},
    {"worker_stack", worker_stack},
    {"spawn_failure", spawn_failure},
    {"terminate_foreign", [] { end_in_case([] { throw std::runtime_error("boom"); }, false); }},
    {"terminate_panic",
     [] {
         end_in_case([] { panic_at("fatal", {"t.cpp", 3, 9}); }, false);
     }},
    {"terminate_child", [] { end_in_case([] { throw std::runtime_error("child boom"); }, true); }},
    {"abandon_workers", abandon_workers},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !scenarios.contains(argv[1])) {
        std::fprintf(stderr, "usage: execution_scenarios <scenario>\n");
        return 2;
    }
    scenarios.at(argv[1])();
    return 0;
}
