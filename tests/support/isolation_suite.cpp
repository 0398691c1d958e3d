// A runner client of 20 cases, four of which end their process: the 5th crashes, the
// 9th calls exit(0), the 12th hangs and the 15th aborts. The others pass, each after
// printing a line; among them, case_03 writes straight to descriptors 1 and 2, and
// case_07 prints from a thread of its own. ISOLATION_SUITE_MARK names a directory in
// which each case leaves a file as it starts, so that a test sees which ones ran.
#if defined(_WIN32)
#include <io.h>
#define write _write
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <runner/core/case_registry.hpp>
#include <runner/execution/panic.hpp>

RUNNER_SETTINGS_PREFIX("ISOLATION_TEST_");

namespace {

void mark(std::string_view name) {
    if (const char* dir = std::getenv("ISOLATION_SUITE_MARK"))
        std::ofstream(std::string(dir) + "/" + std::string(name)) << "ran\n";
    std::printf("%.*s says hello\n", static_cast<int>(name.size()), name.data());
}

void raw_write(int fd, std::string_view text) {
    if (write(fd, text.data(), static_cast<unsigned>(text.size())) < 0)
        runner::panic("a direct write failed");
}

// Out of reach of the undefined-behaviour checker, which would end the process its
// own way first.
__attribute__((no_sanitize_undefined)) void write_through_null() {
    *static_cast<volatile int*>(nullptr) = 1;
}

}  // namespace

#define PASSING_CASE(name) \
    RUNNER_TEST(name) {    \
        mark(#name);       \
    }

PASSING_CASE(case_01)
PASSING_CASE(case_02)

RUNNER_TEST(case_03) {
    mark("case_03");
    raw_write(1, "raw bytes to 1\n");
    raw_write(2, "raw bytes to 2\n");
}

PASSING_CASE(case_04)

RUNNER_TEST(case_05) {
    mark("case_05");
    std::fflush(stdout);
    write_through_null();
}

PASSING_CASE(case_06)

RUNNER_TEST(case_07) {
    mark("case_07");
    std::thread([] { std::printf("from the case's thread\n"); }).join();
}

PASSING_CASE(case_08)

RUNNER_TEST(case_09) {
    mark("case_09");
    std::exit(0);
}

PASSING_CASE(case_10)
PASSING_CASE(case_11)

RUNNER_TEST(case_12) {
    mark("case_12");
#if !defined(_WIN32)
    // A process of its own that hangs too: a kill must reach it as well.
    if (fork() == 0)
        while (true)
            pause();
#endif
    std::fflush(stdout);
    while (true)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

PASSING_CASE(case_13)
PASSING_CASE(case_14)

RUNNER_TEST(case_15) {
    mark("case_15");
    std::abort();
}

PASSING_CASE(case_16)
PASSING_CASE(case_17)
PASSING_CASE(case_18)
PASSING_CASE(case_19)
PASSING_CASE(case_20)
