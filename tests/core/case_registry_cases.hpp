// Shared by the two files of the registry tests.
#pragma once

#include <string>

#include <runner/core/test_types.hpp>

namespace registry_test {

// Bodies that return a status: 0 is success, another value the failure "status N".
struct StatusBody {
    using body_return = int;
    template <auto Body>
    static runner::TestFnResult run() {
        if (const int status = Body(); status != 0)
            return runner::TestFailure{"status " + std::to_string(status)};
        return {};
    }
};

// How many cases the other file had registered when its own static objects were
// initialised.
int other_file_cases_registered();

}  // namespace registry_test
