// How this executable declares its checks and turns them into test cases.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include <runner/core/case_registry.hpp>
#include <runner/core/test_types.hpp>
#include <runner/execution/panic.hpp>
#include "dashboard_state.hpp"
#include "text_file.hpp"

namespace dashboard_layout_tests {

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

// How the runner calls this executable's checks: a body policy
// (runner/core/case_registry.hpp).
struct CheckPolicy {
    using body_return = void;
    template <auto Check>
    static runner::TestFnResult run() {
        return check_body<Check>();
    }
};

// The cases of this executable: every TC check, in declaration order, which is name
// order (the runner keeps table order).
inline std::span<const runner::TestCase> test_table() {
    return runner::registered_cases();
}

}  // namespace dashboard_layout_tests

// Declares and registers the integration check `name`, its name spanning the
// columns right after "TC(".
#define TC(name)                                                 \
    RUNNER_CASE(TC, name, ::dashboard_layout_tests::CheckPolicy, \
                {.kind = ::runner::TestKind::integration})
