// What a run and a case's own process tell each other: arbitrary bytes into both
// decoders, as a result frame and as a request. Properties: anything either accepts
// encodes back to exactly the same bytes (one form per frame, nothing ignored on the
// way); an accepted result carries a message only on an outcome that has one, never a
// benchmark's figures nor an outcome only the run decides, and a list of failures as
// a case keeps it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <runner/execution/child_protocol.hpp>

namespace {

void check_result(std::string_view bytes) {
    const std::optional<runner::ChildResult> result = runner::decode_child_result(bytes);
    if (!result)
        return;
    if (runner::encode_child_result(*result) != bytes)
        std::abort();
    using Kind = runner::TestOutcome::Kind;
    const Kind kind = result->outcome.kind();
    if (!result->outcome.message().empty() && kind != Kind::failed_with_message &&
        kind != Kind::skipped)
        std::abort();
    // Only the run decides these: a case's process never sends them.
    if (kind == Kind::bench || kind == Kind::ignored || kind == Kind::not_run)
        std::abort();
    const runner::FailureRecords& failures = result->failures;
    if (failures.kept.size() > runner::FailureRecords::limit ||
        (failures.dropped != 0 && failures.kept.size() != runner::FailureRecords::limit))
        std::abort();
}

void check_request(std::string_view text) {
    const std::optional<runner::ChildRequest> request = runner::decode_child_request(text);
    if (request && runner::encode_child_request(*request) != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_result(bytes);
    check_request(bytes);
    return 0;
}
