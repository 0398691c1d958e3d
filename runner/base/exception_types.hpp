// What the run needs to know of an exception beyond what a handler names: whether it
// is a thread's cancellation, and the readable name of a type caught by `catch (...)`.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace runner {

// What a thread's cancellation unwinds the stack with. A handler that catches every
// exception lets it go on (`catch (const ForcedUnwind&) { throw; }`), or the thread
// cannot end.
using ForcedUnwind = abi::__forced_unwind;

// The type of the exception being handled; null outside a handler.
inline const std::type_info* current_exception_type() noexcept {
    return abi::__cxa_current_exception_type();
}

// The type's name as its source spells it; its mangled name when that cannot be read.
inline std::string demangled_type_name(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace runner
