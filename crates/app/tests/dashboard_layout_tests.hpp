// How this executable declares its checks and turns them into test cases.
#pragma once

#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "dashboard_state.hpp"
#include <runner/execution/panic.hpp>
#include <runner/core/test_types.hpp>
#include "text_file.hpp"

namespace dashboard_layout_tests {

// Where a check's name stands in its source file.
struct CheckSite {
    std::string_view name;
    std::string_view file;
    std::uint64_t line;
    std::uint64_t column;  // of the name's first character

    std::uint64_t end_column() const { return column + name.size(); }
};

// The result a check's completion status gives: 0 is success.
runner::TestFnResult termination_result(std::int32_t status);

// Runs a check: it returns nothing (status 0) or a status, or it aborts.
template <auto Check>
runner::TestFnResult check_body() {
    if constexpr (std::is_void_v<decltype(Check())>) {
        Check();
        return termination_result(0);
    } else {
        return termination_result(static_cast<std::int32_t>(Check()));
    }
}

// The two cases of this executable, in name order.
std::span<const runner::TestCase> test_table();

}  // namespace dashboard_layout_tests

// Declares the check `name`, recording where its name stands: right after "TC(".
#define TC(name)                                                                  \
    inline constexpr ::dashboard_layout_tests::CheckSite name##_site{              \
        #name, std::source_location::current().file_name(),                       \
        std::source_location::current().line(),                                   \
        std::source_location::current().column() + 3};                            \
    void name()
