// What a case's own process sends its run: arbitrary bytes into decode_child_result.
// Properties: anything it accepts encodes back to exactly the same bytes (one form
// per result, nothing ignored on the way), and an accepted result carries a message
// only on an outcome that has one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <runner/execution/child_result.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<runner::ChildResult> result = runner::decode_child_result(bytes);
    if (!result)
        return 0;
    if (runner::encode_child_result(*result) != bytes)
        std::abort();
    const runner::TestOutcome::Kind kind = result->outcome.kind();
    if (!result->outcome.message().empty() &&
        kind != runner::TestOutcome::Kind::failed_with_message &&
        kind != runner::TestOutcome::Kind::ignored)
        std::abort();
    if (kind == runner::TestOutcome::Kind::bench)
        std::abort();
    return 0;
}
