// Aborting a check: raise a failure that unwinds the thread and carries a message.
// The failure report is written on the aborting thread before unwinding starts.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace runner {

// The failure raised by panic(); its message is the abort's payload text.
class Panic {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// Writes the failure report for this thread and throws Panic.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// "assertion `left == right` failed\n  left: {}\n right: {}".
[[noreturn]] void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                                   std::source_location where);

namespace detail {
void require(bool condition, const char* expression, std::source_location where);
}

}  // namespace runner

// Aborts with "assertion failed: <expression>" unless the condition holds.
#define REQUIRE(...) \
    ::runner::detail::require(static_cast<bool>(__VA_ARGS__), #__VA_ARGS__, std::source_location::current())

// Aborts with the equality-assertion failure unless left == right. The values are
// rendered with debug_string(value), found by argument-dependent lookup.
#define REQUIRE_EQ(left, right)                                                           \
    do {                                                                                  \
        const auto& runner_left_ = (left);                                                \
        const auto& runner_right_ = (right);                                              \
        if (!(runner_left_ == runner_right_))                                             \
            ::runner::assert_eq_failed(debug_string(runner_left_), debug_string(runner_right_), \
                                       std::source_location::current());                 \
    } while (false)
