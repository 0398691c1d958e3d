// What a whole run leaves behind: workers it let go still find their cases.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <runner/execution/panic.hpp>
#include <runner/execution/run_cases.hpp>
#include "execution/case_helpers.hpp"
#include "support/recording_formatter.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;

std::atomic<bool> released{false};
std::atomic<int> text_intact{-1};

// An ignored case run with the ignored ones is the run's own copy, not the table's.
TEST(RunCases, ACaseLetGoStillHasTheRunsCopyOfItAfterTheRun) {
    const std::string text(200, 'x');  // too long to live inside the body itself
    TestCase hanging = testing::make_case("hanging", [text] {
        while (!released.load())
            std::this_thread::sleep_for(1ms);
        text_intact.store(text == std::string(200, 'x') ? 1 : 0);
        return TestFnResult{};
    });
    hanging.desc.ignore = true;
    RunOptions options;
    options.ignored_mode = IgnoredMode::include;
    options.fail_fast = true;
    testing::RecordingFormatter formatter;
    const IoResult<bool> result = run_cases_with(
        options,
        {std::move(hanging), testing::make_case("fails", []() -> TestFnResult { panic("boom"); })},
        formatter, 2);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value());
    EXPECT_EQ(formatter.events.back(), "run finish");
    EXPECT_EQ(formatter.results.size(), 1u);  // the hanging case was let go

    released.store(true);
    for (int i = 0; i < 10000 && text_intact.load() < 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(text_intact.load(), 1);
}

}  // namespace
}  // namespace runner
