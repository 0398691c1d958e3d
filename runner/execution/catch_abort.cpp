/*
 * Turns an exception caught in a handler into a failure of kind exception, reported at the
 * declared site. The payload's text becomes the record's message only when the payload is text.
 */
#include <runner/execution/catch_abort.hpp>

namespace runner {

AbortPayload report_foreign_abort(const SourceSite& declared) {
    AbortPayload payload = AbortPayload::from_current_exception();
    FailureRecord record = failure_of(FailureRecord::Kind::exception);
    if (payload.is_text())
        record.message = payload.text();
    report_and_record(std::move(record), declared, payload.report_message());
    return payload;
}

}  // namespace runner
