// How every refusal of a gated option and the help text name the unstable channel:
// with the setting that opens it, so that the user learns what to do.
#pragma once

#include <string>

namespace runner {

// "the unstable channel (set <prefix>UNSTABLE_FEATURES)", with the program's prefix.
std::string unstable_channel();

}  // namespace runner
