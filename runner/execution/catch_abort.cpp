#include <runner/execution/catch_abort.hpp>

namespace runner {

AbortPayload report_foreign_abort(const SourceSite& declared) {
    AbortPayload payload = AbortPayload::from_current_exception();
    report_failure(declared, payload.report_message());
    return payload;
}

}  // namespace runner
