#include <runner/base/stream_routing.hpp>

#include <mutex>

namespace runner {

IoStatus install_capture_routing() {
    static std::once_flag once;
    static IoStatus* result = nullptr;  // never destroyed, like the routing itself
    std::call_once(once, [] { result = new IoStatus(detail::install_platform_routing()); });
    return *result;
}

}  // namespace runner
