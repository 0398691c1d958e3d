#include "execution/thread_name.hpp"

#include <pthread.h>
#include <unistd.h>

#include <string>

namespace runner {
namespace {

// The full name: the operating system keeps only the first 15 bytes.
thread_local std::string current_name;
thread_local bool named = false;

constexpr std::size_t os_name_limit = 15;

// The longest prefix within the limit that does not split a UTF-8 sequence.
std::string os_name(std::string_view name) {
    if (name.size() <= os_name_limit)
        return std::string(name);
    std::size_t cut = os_name_limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut));
}

}  // namespace

void set_current_thread_name(std::string_view name) {
    current_name.assign(name);
    named = true;
    // Only cosmetic for debuggers and process listings; failure reports use the full name.
    (void)pthread_setname_np(pthread_self(), os_name(name).c_str());
}

std::string_view current_thread_name() {
    if (named)
        return current_name;
    if (gettid() == getpid())
        return "main";
    return "<unnamed>";
}

}  // namespace runner
