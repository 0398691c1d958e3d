/*
 * Drives a benchmark body through a Bencher, and BenchRun builds a fresh Bencher for each batch
 * and reports its timing and byte count. measure_benchmark first grows the batch size until one
 * batch reaches the target time, then runs batches of that size to collect per-iteration samples.
 * From the sorted samples it derives min, max, median, sum and throughput. run_bench_once and
 * bench_as_test run one single-iteration batch and ignore its timing.
 */
#include <runner/execution/bench.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace runner {

// The driver side of a Bencher.
class BenchRun {
  public:
    explicit BenchRun(const BenchFn& fn) : fn_(fn) {}

    // Runs the body with the given batch size; nothing when it never called iter().
    std::optional<std::chrono::nanoseconds> batch(std::uint64_t iterations) {
        Bencher bencher(iterations);
        fn_(bencher);
        // Bytes are recorded before the timed check, so bytes() always reflects the latest batch.
        bytes_ = bencher.bytes;
        if (!bencher.timed_)
            return std::nullopt;
        return bencher.elapsed_;
    }
    std::uint64_t bytes() const { return bytes_; }

  private:
    // A reference, so the BenchFn must outlive this BenchRun.
    const BenchFn& fn_;
    std::uint64_t bytes_ = 0;
};

namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds target_batch_time = std::chrono::milliseconds(1);
constexpr std::uint64_t max_iterations = std::uint64_t{1} << 32;
constexpr std::size_t sample_count = 50;
constexpr nanoseconds sampling_budget = std::chrono::seconds(3);

double median_of(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    // An even count averages the two middle values: {1, 2, 4, 8} gives 3.
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace

BenchSamples measure_benchmark(const BenchFn& fn) {
    BenchRun run(fn);
    std::uint64_t iterations = 1;
    while (true) {
        const auto elapsed = run.batch(iterations);
        if (!elapsed)
            return {};
        // Calibration ends once a batch reaches the target or the cap.
        if (*elapsed >= target_batch_time || iterations >= max_iterations)
            break;
        // Grow towards the target in one step when the estimate allows it.
        const auto ns = static_cast<double>(std::max<nanoseconds::rep>(elapsed->count(), 1));
        // Example: 1000 iterations in 200,000 ns gives 1000 * 1.2 * 1,000,000 / 200,000 = 6000.
        const double wanted = std::min(static_cast<double>(iterations) * 1.2 *
                                           static_cast<double>(target_batch_time.count()) / ns,
                                       static_cast<double>(max_iterations));
        // Taking at least double guarantees growth when the estimate is low, and the cap bounds
        // the result.
        iterations =
            std::min(std::max(static_cast<std::uint64_t>(wanted), iterations * 2), max_iterations);
    }

    std::vector<double> samples;
    samples.reserve(sample_count);
    const auto start = std::chrono::steady_clock::now();
    // An empty vector skips the budget check, so at least one sample is always taken and front()
    // and back() below are valid.
    while (samples.size() < sample_count &&
           (samples.empty() || std::chrono::steady_clock::now() - start < sampling_budget)) {
        const auto elapsed = run.batch(iterations);
        // A sampling batch that never called iter() counts as 0 ns/iter.
        samples.push_back(static_cast<double>(elapsed.value_or(nanoseconds{}).count()) /
                          static_cast<double>(iterations));
    }
    std::sort(samples.begin(), samples.end());

    BenchSamples result;
    result.min = samples.front();
    result.max = samples.back();
    result.median = median_of(samples);
    for (double sample : samples)
        result.sum += sample;
    if (run.bytes() != 0) {
        const auto median_ns =
            std::max<std::uint64_t>(1, static_cast<std::uint64_t>(result.median));
        // Example: 1000 bytes at a 500 ns median gives 1000 * 1000 / 500 = 2000. The median is
        // truncated to whole ns and kept at least 1.
        result.mb_per_second = run.bytes() * 1000 / median_ns;
    }
    return result;
}

void run_bench_once(const BenchFn& fn) {
    BenchRun(fn).batch(1);
}

TestBody bench_as_test(const BenchFn& fn) {
    return TestBody::static_test([fn] {
        run_bench_once(fn);
        return TestFnResult{};
    });
}

}  // namespace runner
