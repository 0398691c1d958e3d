// Rendering an option table into the "Options:" block of a help text.
#pragma once

#include <string>
#include <string_view>

#include <runner/options/option_table.hpp>

namespace runner {

std::string format_usage(std::string_view brief, const OptionTable& table);

}  // namespace runner
