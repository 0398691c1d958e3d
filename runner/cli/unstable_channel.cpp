/*
 * Builds the phrase that names the unstable channel together with the setting that opens it.
 */
#include <runner/cli/unstable_channel.hpp>

#include <runner/base/settings.hpp>

namespace runner {

std::string unstable_channel() {
    return "the unstable channel (set " + setting_name(setting::unstable_features) + ")";
}

}  // namespace runner
