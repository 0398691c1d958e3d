/*
 * Turns a check's status into a runner result: zero passes, any other value fails with a message
 * naming it.
 */
#include <string>

#include "dashboard_layout_tests.hpp"

namespace dashboard_layout_tests {

runner::TestFnResult termination_result(std::int32_t status) {
    if (status == 0)
        return {};
    return runner::TestFailure{
        "the test returned a termination value with a non-zero status code (" +
        std::to_string(status) + ") which indicates a failure"};
}

}  // namespace dashboard_layout_tests
