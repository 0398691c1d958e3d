// The text that --help prints.
#pragma once

#include <string>
#include <string_view>

#include <runner/core/report_format.hpp>
#include <runner/formats/format_table.hpp>

namespace runner {

// The whole help text, its usage line naming program_name exactly as given and
// --format offering formats.
std::string help_text(std::string_view program_name, FormatTable formats = builtin_formats());

}  // namespace runner
