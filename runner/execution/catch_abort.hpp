// Running a body and turning the way it aborts into its payload.
#pragma once

#include <optional>
#include <utility>

#include <runner/base/exception_types.hpp>
#include <runner/execution/abort_payload.hpp>
#include <runner/execution/failure_report.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

// Inside a catch handler for an exception that panic() did not raise: writes its
// failure report, naming `declared` as the location, and returns its payload.
AbortPayload report_foreign_abort(const SourceSite& declared);

// Calls body, which returns the payload of a returned failure or nothing; an abort
// becomes its payload. Thread cancellation passes through untouched.
template <typename Body>
std::optional<AbortPayload> call_catching_abort(Body&& body, const SourceSite& declared) {
    try {
        return std::forward<Body>(body)();
    } catch (const Panic& panic) {
        return AbortPayload::text(panic.message());
    } catch (const ForcedUnwind&) {
        throw;
    } catch (...) {
        return report_foreign_abort(declared);
    }
}

}  // namespace runner
