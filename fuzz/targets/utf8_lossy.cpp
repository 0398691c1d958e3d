// UTF-8 validation and replacement decoding of arbitrary bytes, against a reference
// decoder derived differently (fuzz/support/utf8_reference.hpp). Properties: each
// maximal ill-formed subpart becomes exactly one U+FFFD and everything else is kept;
// the result is valid UTF-8 and decoding it again changes nothing; valid input comes
// back unchanged; the valid prefix ends at the first ill-formed subpart; appending
// leaves what was there.
#include <cstdint>
#include <string>
#include <string_view>

#include <runner/base/utf8.hpp>
#include "support/fuzz_input.hpp"
#include "support/utf8_reference.hpp"

namespace {

// Where the first ill-formed subpart starts, or the size when there is none.
std::size_t first_invalid(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const fuzz::utf8::Step step = fuzz::utf8::decode_at(text, at);
        if (!step.valid)
            break;
        at += step.length;
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const std::string decoded = runner::utf8_lossy(input);
    fuzz::check(decoded == fuzz::utf8::lossy(input), "replacement differs from the reference");
    fuzz::check(fuzz::utf8::is_valid(decoded), "the result is not valid UTF-8");
    fuzz::check(runner::is_valid_utf8(decoded), "the result is not valid to the runner");
    fuzz::check(runner::utf8_lossy(decoded) == decoded, "decoding twice changes the text");

    const std::size_t valid_end = first_invalid(input);
    const bool valid = valid_end == input.size();
    fuzz::check(runner::is_valid_utf8(input) == valid, "validity differs from the reference");
    fuzz::check(runner::valid_utf8_prefix(input) == valid_end, "valid prefix differs");
    fuzz::check(!valid || decoded == input, "valid input changed");
    fuzz::check(valid || decoded.size() > valid_end, "nothing replaced in invalid input");

    std::string appended(input.substr(0, input.size() / 2));
    const std::string before = appended;
    runner::append_utf8_lossy(appended, input);
    fuzz::check(appended == before + decoded, "appending differs from the whole form");
    return 0;
}
