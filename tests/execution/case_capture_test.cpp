// What a case prints, as the run of a case captures it, or with capture off does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <runner/core/completed_test.hpp>
#include <runner/execution/panic.hpp>
#include "execution/case_helpers.hpp"
#include "support/fd_redirect.hpp"

namespace runner {
namespace {

using testing::FdRedirect;
using testing::make_case;
using testing::run_case;
using Kind = TestOutcome::Kind;

// Stdio and iostream writes, to stdout and to stderr alike, land in one buffer in write order.
// Nothing is added at the end: putchar's 'c' runs into the next line, and the last text has no
// line break.
TEST(Capture, EveryPrintingFacilityLandsInWriteOrder) {
    const CompletedTest result = run_case(make_case("printer", [] {
        std::printf("printf %d\n", 1);
        std::puts("puts");
        std::fprintf(stdout, "fprintf stdout\n");
        std::fputs("fputs stderr\n", stderr);
        std::fprintf(stderr, "fprintf stderr %s\n", "x");
        std::fwrite("fwrite\n", 1, 7, stdout);
        std::putchar('c');
        std::cout << "cout " << 2 << ' ' << 3.5 << std::endl;
        std::cerr << "cerr\n";
        std::clog << "clog" << '\n';
        std::cout.write("write\n", 6);
        std::printf("%s", "no line break");
        return TestFnResult{};
    }));
    EXPECT_EQ(result.outcome.kind(), Kind::ok);
    EXPECT_EQ(result.output,
              "printf 1\nputs\nfprintf stdout\nfputs stderr\nfprintf stderr x\nfwrite\nc"
              "cout 2 3.5\ncerr\nclog\nwrite\nno line break");
}

// Capture follows threads the case starts, and the threads they start in turn, whether plain
// threads, jthreads or std::async tasks.
TEST(Capture, ThreadsStartedByTheCaseWriteIntoItsBuffer) {
    const CompletedTest result = run_case(make_case("spawner", [] {
        std::cout << "worker\n";
        std::thread([] {
            std::printf("thread\n");
            // A thread started by a started thread inherits the capture too.
            std::thread([] { std::cerr << "grandchild\n"; }).join();
        }).join();
        std::jthread([] { std::puts("jthread"); }).join();
        std::async(std::launch::async, [] { std::clog << "async\n"; }).get();
        std::cout << "done\n";
        return TestFnResult{};
    }));
    EXPECT_EQ(result.output, "worker\nthread\ngrandchild\njthread\nasync\ndone\n");
}

// Eight cases run at once, each with a helper thread that prints alongside it. reserve keeps the
// table's elements from moving while earlier workers still run.
TEST(Capture, ParallelCasesNeverMix) {
    constexpr int cases = 8;
    constexpr int lines = 200;
    auto results = std::make_shared<ResultQueue>();
    std::vector<TestCase> table;  // outlives the workers
    table.reserve(cases);
    std::vector<std::optional<WorkerHandle>> workers;
    for (int c = 0; c < cases; ++c) {
        workers.push_back(start_case(
            table.emplace_back(make_case("parallel" + std::to_string(c),
                                         [c] {
                                             std::thread helper([c] {
                                                 for (int i = 0; i < lines; ++i)
                                                     std::printf("case %d helper %d\n", c, i);
                                             });
                                             // One write per line: a chain of << is one write
                                             // per part.
                                             for (int i = 0; i < lines; ++i)
                                                 std::cout << "case " + std::to_string(c) +
                                                                  " line " + std::to_string(i) +
                                                                  "\n";
                                             helper.join();
                                             return TestFnResult{};
                                         })),
            static_cast<std::uint64_t>(c), false, {}, results));
    }
    for (int n = 0; n < cases; ++n) {
        CompletedTest result = results->receive();
        // Results arrive in any order. Each one is joined with the worker at its own id, since
        // each case's id equals its index c.
        join_case(std::move(workers[result.id]), result);
        const int c = static_cast<int>(result.id);
        // Each line whole and the case's own, each writer's lines in its order.
        std::size_t next_line = 0;
        std::size_t next_helper = 0;
        std::size_t start = 0;
        // Splits the output at newlines. Every line must be whole, must belong to this case, and
        // must continue its writer's count.
        while (start < result.output.size()) {
            const std::size_t end = result.output.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = result.output.substr(start, end - start);
            if (line.find(" helper ") != std::string::npos)
                EXPECT_EQ(line,
                          "case " + std::to_string(c) + " helper " + std::to_string(next_helper++));
            else
                EXPECT_EQ(line,
                          "case " + std::to_string(c) + " line " + std::to_string(next_line++));
            start = end + 1;
        }
        // Exactly 200 lines from each writer shows that no line was lost or taken by another case.
        EXPECT_EQ(next_line, std::size_t{lines});
        EXPECT_EQ(next_helper, std::size_t{lines});
    }
}

// With no_capture, the case's writes and the panic report go to the real file descriptors, and
// result.output stays empty. The stderr report names the thread 'loud'.
TEST(Capture, NoCaptureWritesStraightToTheProcessStreams) {
    RunOptions options;
    options.no_capture = true;
    FdRedirect out(STDOUT_FILENO);
    FdRedirect err(STDERR_FILENO);
    const CompletedTest result =
        run_case(make_case("loud",
                           []() -> TestFnResult {
                               std::printf("printf\n");
                               std::cout << "cout\n";
                               std::thread([] { std::cerr << "thread\n"; }).join();
                               panic_at("failed", {"f.cpp", 3, 4});
                           }),
                 options);
    const std::string out_text = out.text();
    const std::string err_text = err.text();
    EXPECT_EQ(result.outcome.kind(), Kind::failed);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(out_text, "printf\ncout\n");
    EXPECT_EQ(testing::without_note(err_text).substr(0, 7), "thread\n");
    EXPECT_NE(err_text.find("\nthread 'loud' ("), std::string::npos) << err_text;
    EXPECT_NE(err_text.find(") panicked at f.cpp:3:4:\nfailed\n"), std::string::npos) << err_text;
}

// Capture works at the stream level: a raw write() to the descriptor bypasses it and reaches
// stdout.
TEST(Capture, DirectWritesToFileDescriptorsAreNotCaptured) {
    FdRedirect out(STDOUT_FILENO);
    const CompletedTest result = run_case(make_case("direct", [] {
        std::printf("captured\n");
        if (write(STDOUT_FILENO, "direct\n", 7) != 7)
            return TestFnResult(TestFailure{"write failed"});
        return TestFnResult{};
    }));
    EXPECT_EQ(result.outcome.kind(), Kind::ok);
    EXPECT_EQ(result.output, "captured\n");
    EXPECT_EQ(out.text(), "direct\n");
}

}  // namespace
}  // namespace runner
