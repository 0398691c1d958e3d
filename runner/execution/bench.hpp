// Benchmark bodies: a Bencher times repeated calls of the code under measurement.
#pragma once

#include <chrono>
#include <cstdint>
#include <type_traits>

#include <runner/core/test_types.hpp>

namespace runner {

// Keeps the compiler from discarding a value that is computed only to be timed.
template <typename T>
inline void keep_value(T&& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

class Bencher {
  public:
    // Times the configured number of calls of f.
    template <typename F>
    void iter(F&& f) {
        const std::uint64_t count = iterations_;
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t i = 0; i < count; ++i) {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
                f();
            else
                keep_value(f());
        }
        elapsed_ = std::chrono::steady_clock::now() - start;
        timed_ = true;
    }

    // Bytes processed by one call of f, for the throughput figure; 0 for none.
    std::uint64_t bytes = 0;

  private:
    friend class BenchRun;
    explicit Bencher(std::uint64_t iterations) : iterations_(iterations) {}

    std::uint64_t iterations_;
    std::chrono::nanoseconds elapsed_{};
    bool timed_ = false;
};

// Measures a benchmark: a batch size calibrated to about a millisecond, then up to
// 50 batches (fewer when they would take more than a few seconds), each giving a
// sample in ns/iter. Throughput is bytes * 1000 / median ns, in MB/s.
BenchSamples measure_benchmark(const BenchFn& fn);

// Runs the benchmark body once with a single iteration: a benchmark run as a test.
void run_bench_once(const BenchFn& fn);

// A benchmark that does not run as one: its body run once, as a test.
TestBody bench_as_test(const BenchFn& fn);

}  // namespace runner
