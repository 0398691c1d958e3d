/*
 * Checks benchmark measurement. The samples satisfy min ≤ median ≤ max ≤ sum, and throughput comes
 * from the bytes and the median. A body without iter or without bytes gives zeros, and
 * run_bench_once calls the code once. start_case runs a benchmark in the calling thread, captures
 * its output, and queues a bench outcome with no exec_time, or a failure if the body panics.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/execution/bench.hpp>
#include <runner/execution/panic.hpp>
#include "execution/case_helpers.hpp"

namespace runner {
namespace {

using Kind = TestOutcome::Kind;

TEST(Bench, MeasuresNanosecondsPerIteration) {
    std::vector<int> data(1000);
    std::iota(data.begin(), data.end(), 0);
    const BenchSamples samples = measure_benchmark([&](Bencher& b) {
        b.bytes = data.size() * sizeof(int);
        b.iter([&] { return std::accumulate(data.begin(), data.end(), 0LL); });
    });
    EXPECT_GT(samples.median, 0);
    EXPECT_LE(samples.min, samples.median);
    EXPECT_LE(samples.median, samples.max);
    EXPECT_GE(samples.sum, samples.max);
    EXPECT_GE(samples.spread(), 0);
    // Throughput is bytes per nanosecond × 1000, with the median floored at 1 ns. For example,
    // 4000 bytes with a 500 ns median gives 4000 × 1000 / 500 = 8000 MB/s.
    const auto median_ns = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(samples.median));
    EXPECT_EQ(samples.mb_per_second, 4000 * 1000 / median_ns);
}

TEST(Bench, BodiesWithoutIterOrBytesGiveZeros) {
    int calls = 0;
    const BenchSamples samples = measure_benchmark([&](Bencher&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(samples.median, 0);
    EXPECT_EQ(samples.max, 0);
    // A body that iterates but sets no bytes reports 0 MB/s.
    EXPECT_EQ(measure_benchmark([](Bencher& b) { b.iter([] {}); }).mb_per_second, 0u);
}

TEST(Bench, RunOnceCallsTheCodeOnce) {
    int calls = 0;
    run_bench_once([&](Bencher& b) { b.iter([&] { ++calls; }); });
    EXPECT_EQ(calls, 1);
}

TEST(Bench, StartCaseMeasuresBenchmarksSynchronouslyWithCapture) {
    auto results = std::make_shared<ResultQueue>();
    const auto bench = [](BenchFn fn) {
        TestCase test{TestDescriptor{}, TestBody::static_bench(std::move(fn))};
        test.desc.name = "bench";
        return test;
    };
    const TestCase measuring = bench([](Bencher& b) {
        std::printf("measuring\n");
        b.iter([] { return 1 + 1; });
    });
    // A benchmark gives no worker handle, and its result is already in the queue when start_case
    // returns.
    EXPECT_FALSE(start_case(measuring, 1, false, {}, results));
    CompletedTest measured = results->receive();
    EXPECT_EQ(measured.outcome.kind(), Kind::bench);
    // Only the start of the output is checked, because more may follow the printed line.
    EXPECT_EQ(measured.output.substr(0, 10), "measuring\n");
    EXPECT_EQ(measured.exec_time, std::nullopt);

    const TestCase breaking = bench([](Bencher&) { panic_at("bench broke", {"b.cpp", 1, 1}); });
    EXPECT_FALSE(start_case(breaking, 2, false, {}, results));
    CompletedTest broken = results->receive();
    EXPECT_EQ(broken.outcome.kind(), Kind::failed);
    EXPECT_NE(broken.output.find("panicked at b.cpp:1:1:\nbench broke\n"), std::string::npos);
}

}  // namespace
}  // namespace runner
