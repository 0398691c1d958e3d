// Aborting a check: raise a failure that unwinds the thread and carries a message.
// The failure report is written on the aborting thread before unwinding starts.
#pragma once

#include <concepts>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include <runner/base/debug_text.hpp>
#include <runner/execution/failure_report.hpp>

namespace runner {

// The failure raised by panic(); its message is the abort's payload text. It is
// deliberately not a std::exception, so a check's own catch clauses let it pass.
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

// The same, for a location that is given rather than taken from the call.
[[noreturn]] void panic_at(std::string message, const SourceSite& where);

// "assertion `left == right` failed\n  left: {}\n right: {}".
[[noreturn]] void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                                   std::source_location where);

// Debug renderings of common values for REQUIRE_EQ; other types provide their own
// debug_string in their namespace.
inline std::string debug_string(std::string_view text) {
    return debug_text(text);
}
inline std::string debug_string(const std::string& text) {
    return debug_text(text);
}
inline std::string debug_string(const char* text) {
    return debug_text(text);
}
inline std::string debug_string(bool value) {
    return value ? "true" : "false";
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string debug_string(T value) {
    return std::to_string(value);
}

namespace detail {

[[noreturn]] void require_failed(const char* expression, std::source_location where);

inline void require(bool condition, const char* expression, std::source_location where) {
    if (!condition) [[unlikely]]
        require_failed(expression, where);
}

// Finds runner's renderings and, by argument-dependent lookup, a type's own.
template <typename T>
std::string debug_of(const T& value) {
    return debug_string(value);
}

}  // namespace detail
}  // namespace runner

// Aborts with "assertion failed: <expression>" unless the condition holds.
#define REQUIRE(...)                                                        \
    ::runner::detail::require(static_cast<bool>(__VA_ARGS__), #__VA_ARGS__, \
                              std::source_location::current())

// Aborts with the equality-assertion failure unless left == right. The values are
// rendered with debug_string(value), found by argument-dependent lookup.
#define REQUIRE_EQ(left, right)                                                   \
    do {                                                                          \
        const auto& runner_left_ = (left);                                        \
        const auto& runner_right_ = (right);                                      \
        if (!(runner_left_ == runner_right_))                                     \
            ::runner::assert_eq_failed(::runner::detail::debug_of(runner_left_),  \
                                       ::runner::detail::debug_of(runner_right_), \
                                       std::source_location::current());          \
    } while (false)
