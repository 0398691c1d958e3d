// The class and name under which a case appears in the JUnit document.
#pragma once

#include <string_view>

#include <runner/core/test_types.hpp>

namespace runner {

struct JunitName {
    std::string_view class_name;
    std::string_view name;
};

// Unit cases split their path at "::" (a top-level unit case gets the class "root");
// documentation tests split at " - " into file and item, trimmed (when the name does
// not cut into exactly two pieces, the class is "doctest" and the name is whole);
// integration and unknown cases use their kind as the class and their whole name.
// The views point into desc.name or at static text.
JunitName junit_name(const TestDescriptor& desc);

}  // namespace runner
