// The floor: the least code of the runner's design, so its wall time is the limit
// of that design on this machine. Every case gets a fresh thread with a 2 MiB stack,
// at most as many cases are in flight as there are usable processors (or
// --test-threads N), the workers send their results through one queue on which the
// main thread blocks until the earliest 60-second deadline of the cases started (the
// design's long-running notice, which no case here reaches), and each result becomes
// one line written straight to fd 1. A case's printed output is captured in a
// per-thread buffer and carried back with its result, then dropped, as a passing
// case's output is. Built with FLOOR_CAPTURE=0 (bench_floor_bare) it captures
// nothing: a body prints straight to standard output and a result is the case's
// index alone, which shows what capturing costs.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bodies.hpp"

#ifndef FLOOR_CAPTURE
#define FLOOR_CAPTURE 1
#endif

namespace {

struct Result {
    std::size_t id;
#if FLOOR_CAPTURE
    std::string output;
#endif
};

struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Result> results;
};

struct Job {
    std::size_t id;
    Queue* queue;
};

#if FLOOR_CAPTURE
thread_local std::string* capture = nullptr;

void print_captured(std::string_view text) {
    capture->append(text);
}
#endif

void* worker(void* raw) {
    const Job job = *static_cast<Job*>(raw);
    delete static_cast<Job*>(raw);
#if FLOOR_CAPTURE
    std::string output;
    capture = &output;
    bench::run_body(bench::process_work(), print_captured);
    {
        std::lock_guard lock(job.queue->mutex);
        job.queue->results.push_back({job.id, std::move(output)});
    }
#else
    bench::run_body(bench::process_work(), bench::print_stdout);
    {
        std::lock_guard lock(job.queue->mutex);
        job.queue->results.push_back({job.id});
    }
#endif
    job.queue->ready.notify_one();
    return nullptr;
}

void write_line(const std::string& line) {
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::exit(101);
}

std::size_t thread_limit(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--test-threads") == 0)
            return bench::parse_size("--test-threads", argv[i + 1]);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = bench::case_count_from_environment();
    const std::size_t limit = thread_limit(argc, argv);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(bench::case_name(i));

    write_line("\nrunning " + std::to_string(count) + " tests\n");
    Queue queue;
    std::vector<pthread_t> threads(count);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{2} << 20);
    using Clock = std::chrono::steady_clock;
    std::deque<Clock::time_point> deadlines;  // of the cases started, in start order
    std::size_t started = 0;
    std::size_t in_flight = 0;
    while (started < count || in_flight > 0) {
        for (; in_flight < limit && started < count; ++started, ++in_flight) {
            deadlines.push_back(Clock::now() + std::chrono::seconds(60));
            if (pthread_create(&threads[started], &attr, worker, new Job{started, &queue}) != 0)
                std::exit(101);
        }
        Result result;
        {
            std::unique_lock lock(queue.mutex);
            while (queue.results.empty()) {
                if (deadlines.empty()) {
                    queue.ready.wait(lock);
                    continue;
                }
                queue.ready.wait_until(lock, deadlines.front());
                // Here a case started 60 seconds ago would get its notice.
                const Clock::time_point now = Clock::now();
                while (!deadlines.empty() && deadlines.front() <= now)
                    deadlines.pop_front();
            }
            result = std::move(queue.results.front());
            queue.results.pop_front();
        }
        pthread_join(threads[result.id], nullptr);
        --in_flight;
        write_line("test " + names[result.id] + " ... ok\n");
    }
    write_line("\ntest result: ok. " + std::to_string(count) + " passed\n\n");
    return 0;
}
