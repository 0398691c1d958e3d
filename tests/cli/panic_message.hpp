// The message of the abort that a call raises, or a test failure when it raises none.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <runner/execution/panic.hpp>

namespace runner::testing {

template <typename F>
std::string panic_message(F&& call) {
    try {
        call();
    } catch (const Panic& abort) {
        return abort.message();
    }
    ADD_FAILURE() << "the call did not abort";
    return {};
}

}  // namespace runner::testing
