// A table in which two cases share a name is refused: a name selects one case
// exactly, and a test engine that runs a case by its name would run both.
#pragma once

#include <optional>
#include <span>
#include <string>

#include <runner/core/test_types.hpp>

namespace runner {

// "error: two tests are named `NAME`: FILE:LINE:COL and FILE:LINE:COL" (no newline)
// for the first two cases of a shared name in table order, or nothing when every
// name is unique. Of several shared names, the one whose second case comes first in
// the table is named.
std::optional<std::string> duplicate_name_error(std::span<const TestCase> cases);

}  // namespace runner
