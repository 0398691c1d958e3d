#include <runner/base/settings.hpp>

namespace runner {
namespace {

// Written once by the main thread before any worker starts; read after.
std::string& prefix_storage() {
    static std::string prefix(default_settings_prefix);
    return prefix;
}

}  // namespace

void set_settings_prefix(std::string_view prefix) {
    prefix_storage().assign(prefix);
}

std::string_view settings_prefix() {
    return prefix_storage();
}

std::string setting_name(std::string_view suffix) {
    std::string name(settings_prefix());
    name.append(suffix);
    return name;
}

}  // namespace runner
