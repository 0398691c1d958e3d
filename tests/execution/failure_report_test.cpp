/*
 * Checks the failure report: its exact text from format_failure_report, how report_failure names
 * the calling thread and its id, that long reports and panic_at reports arrive whole, and how
 * equality and condition assertions render their sides. Each report is captured by routing the
 * thread's output into a CaptureBuffer for the life of a CaptureScope, then removing the one-time
 * stack-trace note.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <runner/base/capture.hpp>
#include <runner/base/stream_routing.hpp>
#include <runner/base/thread_name.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/panic.hpp>
#include "execution/case_helpers.hpp"

namespace runner {
namespace {

TEST(FailureReport, Form) {
    // The form is a leading newline, the thread's name in quotes, its id in parentheses, then
    // file:line:column, the message and a final newline. A multi-line message is kept as it is.
    EXPECT_EQ(format_failure_report("dashboard_case", 4242, {"crates/app/tests/t.cpp", 7, 63},
                                    "dashboard.slint: Kind(NotFound)"),
              "\nthread 'dashboard_case' (4242) panicked at crates/app/tests/t.cpp:7:63:\n"
              "dashboard.slint: Kind(NotFound)\n");
    EXPECT_EQ(format_failure_report("main", 1, {"a.cpp", 1, 1}, "two\nlines"),
              "\nthread 'main' (1) panicked at a.cpp:1:1:\ntwo\nlines\n");
}

// The report that report_failure writes on the calling thread, captured.
std::string captured_report(const SourceSite& where, const std::string& message) {
    // The scope ends before the buffer is closed, so the whole report is in it.
    auto buffer = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(buffer);
        report_failure(where, message);
    }
    return testing::without_note(buffer->close());
}

TEST(FailureReport, NamesTheThread) {
    // Routing must be installed before any capture scope can collect output.
    ASSERT_TRUE(install_capture_routing());
    // gtest runs tests on the process's main thread.
    EXPECT_EQ(
        captured_report({"m.cpp", 2, 3}, "on main"),
        "\nthread 'main' (" + std::to_string(getpid()) + ") panicked at m.cpp:2:3:\non main\n");

    std::string unnamed;
    std::string named;
    std::string os_name;
    std::string unnamed_again;
    pid_t tid = 0;
    std::thread([&] {
        // On Linux the main thread's id equals the process id from getpid, while other threads
        // report their own id from gettid.
        tid = gettid();
        unnamed = captured_report({"u.cpp", 4, 5}, "plain thread");
        {
            // While the scope lives, the report shows the full name. Once it ends, the thread
            // reads <unnamed> again.
            const ThreadNameScope scope("renamed_\xc3\xa9_thread_with_a_long_name");
            named = captured_report({"u.cpp", 6, 7}, "named thread");
            // The system keeps at most 16 bytes, counting the terminating zero.
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            os_name = buffer;
        }
        unnamed_again = captured_report({"u.cpp", 8, 9}, "scope ended");
    }).join();
    EXPECT_EQ(unnamed, "\nthread '<unnamed>' (" + std::to_string(tid) +
                           ") panicked at u.cpp:4:5:\nplain thread\n");
    EXPECT_EQ(named, "\nthread 'renamed_\xc3\xa9_thread_with_a_long_name' (" + std::to_string(tid) +
                         ") panicked at u.cpp:6:7:\nnamed thread\n");
    // The system's copy stops at 15 bytes and never inside a UTF-8 sequence.
    EXPECT_EQ(os_name, "renamed_\xc3\xa9_thre");
    EXPECT_EQ(unnamed_again, "\nthread '<unnamed>' (" + std::to_string(tid) +
                                 ") panicked at u.cpp:8:9:\nscope ended\n");
}

TEST(FailureReport, LongReportsArriveWhole) {
    // A 5000-byte message must come back without any break or loss.
    const std::string message(5000, 'x');
    EXPECT_EQ(captured_report({"l.cpp", 1, 1}, message),
              "\nthread 'main' (" + std::to_string(getpid()) + ") panicked at l.cpp:1:1:\n" +
                  message + "\n");
}

TEST(FailureReport, PanicThrowsItsMessageAfterReporting) {
    auto buffer = std::make_shared<CaptureBuffer>();
    std::string message;
    {
        CaptureScope scope(buffer);
        try {
            // panic_at writes the report first, then throws Panic carrying the message, so both
            // the catch and the buffer see it.
            panic_at("stop here", {"p.cpp", 9, 1});
        } catch (const Panic& raised) {
            message = raised.message();
        }
    }
    EXPECT_EQ(message, "stop here");
    EXPECT_NE(buffer->close().find("panicked at p.cpp:9:1:\nstop here\n"), std::string::npos);
}

namespace probe {
// REQUIRE_EQ prints each side through debug_string, which is where Red and Blue below come from.
struct Colour {
    int value;
    bool operator==(const Colour&) const = default;
};
std::string debug_string(const Colour& c) {
    return c.value == 0 ? "Red" : "Blue";
}
}  // namespace probe

TEST(FailureReport, EqualityFailureRendersBothSides) {
    // Runs an assertion under capture and returns the message of the Panic it throws, or "no
    // abort" if nothing is thrown.
    auto message_of = [](auto&& check) {
        auto buffer = std::make_shared<CaptureBuffer>();
        CaptureScope scope(buffer);
        try {
            check();
        } catch (const Panic& raised) {
            return raised.message();
        }
        return std::string("no abort");
    };
    EXPECT_EQ(message_of([] { REQUIRE_EQ(probe::Colour{0}, probe::Colour{1}); }),
              "assertion `left == right` failed\n  left: Red\n right: Blue");
    EXPECT_EQ(message_of([] { REQUIRE_EQ(3, 4); }),
              "assertion `left == right` failed\n  left: 3\n right: 4");
    // Strings are printed quoted and escaped.
    EXPECT_EQ(message_of([] { REQUIRE_EQ(std::string("a\n"), "b"); }),
              "assertion `left == right` failed\n  left: \"a\\n\"\n right: \"b\"");
    // A single comparison is split into left and right, while a condition joined with || is
    // printed alone.
    EXPECT_EQ(message_of([] { REQUIRE(2 < 1); }), "assertion failed: 2 < 1\n  left: 2\n right: 1");
    EXPECT_EQ(message_of([] { REQUIRE(2 < 1 || 3 < 2); }), "assertion failed: 2 < 1 || 3 < 2");
    // Assertions that pass throw nothing.
    EXPECT_EQ(message_of([] {
                  REQUIRE_EQ(probe::Colour{1}, probe::Colour{1});
                  REQUIRE(true);
              }),
              "no abort");
}

}  // namespace
}  // namespace runner
