/*
 * Encodes a case's result as a binary frame and decodes it back. The frame holds the magic, the
 * outcome's kind as its own TestOutcome::Kind value and a flag byte. Then comes the time in
 * nanoseconds when the timed flag is set, and the message as its length and bytes. Numbers are
 * eight bytes, lowest first. The decoder reads front to back through Reader and refuses anything
 * but one exact, complete frame.
 */
#include <runner/execution/child_result.hpp>

#include <cstdint>
#include <limits>

namespace runner {
namespace {

// "RCR" and the version; a child of another build of the program is refused.
constexpr std::string_view magic{"RCR\x01", 4};

// Bits of the flag byte. The decoder refuses a byte with any other bit set.
enum Flag : std::uint8_t { timed = 1, note = 2 };

void put_u64(std::string& out, std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte)
        out.push_back(static_cast<char>((value >> (8 * byte)) & 0xff));
}

// Reads the frame front to back; a read past its end fails and stays failed.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    std::optional<std::uint8_t> u8() {
        if (rest_.empty())
            return std::nullopt;
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    std::optional<std::uint64_t> u64() {
        if (rest_.size() < 8)
            return std::nullopt;
        std::uint64_t value = 0;
        // Starts at the last of the eight bytes, so the first byte read ends up lowest, the
        // inverse of put_u64.
        for (int byte = 7; byte >= 0; --byte)
            value = (value << 8) | static_cast<std::uint8_t>(rest_[static_cast<std::size_t>(byte)]);
        rest_.remove_prefix(8);
        return value;
    }
    std::optional<std::string_view> bytes(std::uint64_t count) {
        if (count > rest_.size())
            return std::nullopt;
        const std::string_view taken = rest_.substr(0, static_cast<std::size_t>(count));
        rest_.remove_prefix(taken.size());
        return taken;
    }
    bool at_end() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// Only these two kinds may come with a non-empty message.
bool carries_message(TestOutcome::Kind kind) {
    return kind == TestOutcome::Kind::failed_with_message || kind == TestOutcome::Kind::ignored;
}

// Turns a kind and its message into an outcome. The ignored kind comes back as a skipped outcome
// holding the message, and any kind without a case here, skipped among them, falls out of the
// switch to nothing.
std::optional<TestOutcome> outcome_of(std::uint8_t kind, std::string_view message) {
    switch (static_cast<TestOutcome::Kind>(kind)) {
        case TestOutcome::Kind::ok:
            return TestOutcome::ok();
        case TestOutcome::Kind::failed:
            return TestOutcome::failed();
        case TestOutcome::Kind::failed_with_message:
            return TestOutcome::failed_with_message(std::string(message));
        case TestOutcome::Kind::ignored:
            return TestOutcome::skipped(std::string(message));
        case TestOutcome::Kind::time_limit_exceeded:
            return TestOutcome::time_limit_exceeded();
        case TestOutcome::Kind::bench:
            break;  // benchmarks never run in a process of their own
    }
    return std::nullopt;
}

}  // namespace

std::string encode_child_result(const ChildResult& result) {
    const std::string& message = result.outcome.message();
    std::string out(magic);
    // The kind goes out as its enum value, so the frame's codes follow TestOutcome::Kind's order.
    // Reordering that enum changes them.
    out.push_back(static_cast<char>(result.outcome.kind()));
    out.push_back(
        static_cast<char>((result.exec_time ? timed : 0) | (result.note_written ? note : 0)));
    if (result.exec_time)
        put_u64(out, static_cast<std::uint64_t>(result.exec_time->count()));
    // The message is its length as eight bytes and then its bytes, which may include NUL.
    put_u64(out, message.size());
    out.append(message);
    return out;
}

std::optional<ChildResult> decode_child_result(std::string_view bytes) {
    Reader in(bytes);
    if (in.bytes(magic.size()) != magic)
        return std::nullopt;
    const std::optional<std::uint8_t> kind = in.u8();
    const std::optional<std::uint8_t> flags = in.u8();
    if (!kind || !flags || (*flags & ~(timed | note)) != 0)
        return std::nullopt;
    ChildResult result;
    result.note_written = (*flags & note) != 0;
    if ((*flags & timed) != 0) {
        const std::optional<std::uint64_t> nanos = in.u64();
        if (!nanos || *nanos > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        result.exec_time = std::chrono::nanoseconds(static_cast<std::int64_t>(*nanos));
    }
    const std::optional<std::uint64_t> length = in.u64();
    if (!length)
        return std::nullopt;
    const std::optional<std::string_view> message = in.bytes(*length);
    // The frame must end right after the message; a trailing byte refuses it.
    if (!message || !in.at_end())
        return std::nullopt;
    // A message on a kind that cannot carry one is refused before outcome_of sees it. So ok,
    // failed and time_limit_exceeded decode only with an empty message.
    if (!message->empty() && !carries_message(static_cast<TestOutcome::Kind>(*kind)))
        return std::nullopt;
    std::optional<TestOutcome> outcome = outcome_of(*kind, *message);
    if (!outcome)
        return std::nullopt;
    result.outcome = std::move(*outcome);
    return result;
}

}  // namespace runner
