// What one test case is, how it is described, and what running it produced.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace runner {

enum class TestKind : std::uint8_t { unit, integration, doctest, unknown };

// Whether a case is expected to end by aborting.
struct PanicExpectation {
    enum class Kind : std::uint8_t { not_expected, expected, expected_with_message };
    Kind kind = Kind::not_expected;
    std::string message;  // the expected substring, for expected_with_message

    static PanicExpectation not_expected() { return {}; }
    static PanicExpectation expected() { return {Kind::expected, {}}; }
    static PanicExpectation expected_with_message(std::string text) {
        return {Kind::expected_with_message, std::move(text)};
    }
    bool operator==(const PanicExpectation&) const = default;
};

// How a benchmark's name is padded in console reports.
enum class NamePadding : std::uint8_t { none, pad_on_right };

struct TestDescriptor {
    std::string name;
    bool ignore = false;
    std::optional<std::string> ignore_message;
    std::string source_file;
    std::uint64_t start_line = 0;
    std::uint64_t start_col = 0;
    std::uint64_t end_line = 0;
    std::uint64_t end_col = 0;
    PanicExpectation panic_expectation;
    bool compile_fail = false;
    bool no_run = false;
    TestKind kind = TestKind::unknown;
    // Set by the runner on its copy when a case is selected; not part of a table entry.
    NamePadding padding = NamePadding::none;
};

// A test body returns success or a failure text; returning a failure text counts
// as an abort with that text.
struct TestFailure {
    std::string text;
};
class TestFnResult {
  public:
    TestFnResult() = default;
    TestFnResult(TestFailure failure) : failure_(std::move(failure.text)) {}  // NOLINT: implicit
    bool ok() const { return !failure_.has_value(); }
    const std::string& failure_text() const { return *failure_; }

  private:
    std::optional<std::string> failure_;
};

class Bencher;  // runner/execution/bench.hpp

using TestFn = std::function<TestFnResult()>;
using BenchFn = std::function<void(Bencher&)>;

// The callable part of a case: a test function or a benchmark function, one of them
// held at a time, so that a table entry pays for one.
class TestBody {
  public:
    enum class Kind : std::uint8_t { static_test, static_bench };

    static TestBody static_test(TestFn fn) { return TestBody(std::move(fn)); }
    static TestBody static_bench(BenchFn fn) { return TestBody(std::move(fn)); }

    TestBody() : TestBody(TestFn()) {}
    TestBody(const TestBody& other) : kind_(other.kind_) {
        if (kind_ == Kind::static_test)
            new (&test_) TestFn(other.test_);
        else
            new (&bench_) BenchFn(other.bench_);
    }
    TestBody(TestBody&& other) noexcept : kind_(other.kind_) { take(std::move(other)); }
    TestBody& operator=(const TestBody& other) {
        if (this != &other) {
            TestBody copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    TestBody& operator=(TestBody&& other) noexcept {
        if (this != &other) {
            destroy();
            kind_ = other.kind_;
            take(std::move(other));
        }
        return *this;
    }
    ~TestBody() { destroy(); }

    Kind kind() const { return kind_; }
    bool is_bench() const { return kind_ == Kind::static_bench; }
    // The function of its kind; the other one is empty.
    const TestFn& test() const { return kind_ == Kind::static_test ? test_ : no_test(); }
    const BenchFn& bench() const { return kind_ == Kind::static_bench ? bench_ : no_bench(); }

  private:
    explicit TestBody(TestFn fn) : kind_(Kind::static_test), test_(std::move(fn)) {}
    explicit TestBody(BenchFn fn) : kind_(Kind::static_bench), bench_(std::move(fn)) {}
    // Moves the other's function, of this body's kind, into this body's storage.
    void take(TestBody&& other) noexcept {
        if (kind_ == Kind::static_test)
            new (&test_) TestFn(std::move(other.test_));
        else
            new (&bench_) BenchFn(std::move(other.bench_));
    }
    void destroy() {
        if (kind_ == Kind::static_test)
            test_.~TestFn();
        else
            bench_.~BenchFn();
    }
    static const TestFn& no_test() {
        static const TestFn none;
        return none;
    }
    static const BenchFn& no_bench() {
        static const BenchFn none;
        return none;
    }

    Kind kind_;
    union {
        TestFn test_;
        BenchFn bench_;
    };
};

struct TestCase {
    TestDescriptor desc;
    TestBody body;
};

// Figures of one benchmark, in nanoseconds per iteration.
struct BenchSamples {
    double median = 0;
    double min = 0;
    double max = 0;
    double sum = 0;
    std::uint64_t mb_per_second = 0;  // throughput; 0 when the benchmark declares no bytes

    double spread() const { return max - min; }
};

class TestOutcome {
  public:
    enum class Kind : std::uint8_t {
        ok,
        failed,
        failed_with_message,
        ignored,
        bench,
        time_limit_exceeded,
        skipped,  // the case skipped itself while it ran; its reason is the message
        not_run,  // the run never started the case; the reason is the message
    };

    static TestOutcome ok() { return TestOutcome(Kind::ok); }
    static TestOutcome failed() { return TestOutcome(Kind::failed); }
    static TestOutcome failed_with_message(std::string text) {
        return with_message(Kind::failed_with_message, std::move(text));
    }
    static TestOutcome ignored() { return TestOutcome(Kind::ignored); }
    static TestOutcome skipped(std::string reason) {
        return with_message(Kind::skipped, std::move(reason));
    }
    static TestOutcome not_run(std::string reason) {
        return with_message(Kind::not_run, std::move(reason));
    }
    static TestOutcome bench(BenchSamples samples) {
        TestOutcome o(Kind::bench);
        o.samples_ = samples;
        return o;
    }
    static TestOutcome time_limit_exceeded() { return TestOutcome(Kind::time_limit_exceeded); }

    Kind kind() const { return kind_; }
    bool is_failure() const {
        return kind_ == Kind::failed || kind_ == Kind::failed_with_message ||
               kind_ == Kind::time_limit_exceeded;
    }
    // Counted as ignored: ignored by its declaration, skipped by itself, or never run.
    bool is_ignored() const {
        return kind_ == Kind::ignored || kind_ == Kind::skipped || kind_ == Kind::not_run;
    }
    // The text of failed_with_message; the reason of skipped and not_run.
    const std::string& message() const { return message_; }
    // The figures of bench.
    const BenchSamples& samples() const { return samples_; }

  private:
    explicit TestOutcome(Kind kind) : kind_(kind) {}
    static TestOutcome with_message(Kind kind, std::string text) {
        TestOutcome o(kind);
        o.message_ = std::move(text);
        return o;
    }
    Kind kind_;
    std::string message_;
    BenchSamples samples_;
};

}  // namespace runner
