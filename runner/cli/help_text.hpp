// The text that --help prints.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// The whole help text, its usage line naming program_name exactly as given.
std::string help_text(std::string_view program_name);

}  // namespace runner
