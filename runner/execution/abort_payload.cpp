#include <runner/execution/abort_payload.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <typeinfo>

#include <runner/execution/panic.hpp>

namespace runner {
std::string readable_type_name(const std::type_info* type) {
    if (type == nullptr)
        return "unknown type";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

AbortPayload AbortPayload::from_current_exception() {
    try {
        throw;
    } catch (const Panic& panic) {
        return text(panic.message());
    } catch (const std::exception& error) {
        return text(error.what());
    } catch (const std::string& message) {
        return text(message);
    } catch (std::string_view message) {
        return text(std::string(message));
    } catch (const char* message) {
        return text(message != nullptr ? message : "");
    } catch (...) {
        return non_text(readable_type_name(abi::__cxa_current_exception_type()));
    }
}

std::string AbortPayload::report_message() const {
    return is_text_ ? value_ : "exception of type `" + value_ + "`";
}

}  // namespace runner
