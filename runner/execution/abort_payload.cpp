/*
 * Turns the exception being handled into an AbortPayload. The bare rethrow inside a try lets the
 * catch clauses, tried in order, pick the most specific form: text for a Panic, a std::exception,
 * or a thrown string or C string, and otherwise only the readable name of the thrown type.
 */
#include <runner/execution/abort_payload.hpp>

#include <exception>
#include <string_view>
#include <typeinfo>

#include <runner/base/exception_types.hpp>
#include <runner/execution/panic.hpp>

namespace runner {
std::string readable_type_name(const std::type_info* type) {
    return type != nullptr ? demangled_type_name(*type) : "unknown type";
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
        return non_text(readable_type_name(current_exception_type()));
    }
}

std::string AbortPayload::report_message() const {
    // A non-text payload holds only its type name, so the report wraps it in "exception of type
    // `...`".
    return is_text_ ? value_ : "exception of type `" + value_ + "`";
}

}  // namespace runner
