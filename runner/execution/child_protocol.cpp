/*
 * Encodes and decodes the two messages between a run and a case's process: the request as a short
 * colon-separated text, and the result as a binary frame. The frame holds the magic, one outcome
 * byte and one flag byte, then the time in nanoseconds when the timed flag is set. After that come
 * the outcome's message, the kept and dropped record counts, and each kept record. Every number is
 * eight bytes, lowest first, and every text is its length followed by its bytes. The decoders read
 * front to back through Reader and refuse anything that is not exactly one well-formed message, so
 * each encoder and its decoder must change together.
 */
#include <runner/execution/child_protocol.hpp>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

#include <runner/base/settings.hpp>

namespace runner {
namespace {

constexpr std::string_view request_version = "1:";

// "RCR" and the version; a child of another build of the program is refused.
constexpr std::string_view magic{"RCR\x02", 4};

// Bits of the frame's flag byte. The decoder refuses a byte with any other bit set, so a new flag
// needs both sides at once.
enum Flag : std::uint8_t { timed = 1, note = 2 };

// The outcomes as the frame spells them, apart from the run's own kinds so that
// either can change without the other.
enum class WireOutcome : std::uint8_t {
    ok = 0,
    failed = 1,
    failed_with_message = 2,
    skipped = 3,
    time_limit_exceeded = 4,
};

// The wire code for an outcome, or nothing for a kind the frame cannot carry, which makes
// encode_child_result return nothing.
std::optional<WireOutcome> wire_outcome(const TestOutcome& outcome) {
    switch (outcome.kind()) {
        case TestOutcome::Kind::ok:
            return WireOutcome::ok;
        case TestOutcome::Kind::failed:
            return WireOutcome::failed;
        case TestOutcome::Kind::failed_with_message:
            return WireOutcome::failed_with_message;
        case TestOutcome::Kind::skipped:
            return WireOutcome::skipped;
        case TestOutcome::Kind::time_limit_exceeded:
            return WireOutcome::time_limit_exceeded;
        case TestOutcome::Kind::bench:
            break;  // a benchmark runs as a test in a process of its own
        case TestOutcome::Kind::ignored:
        case TestOutcome::Kind::not_run:
            break;  // a case's process runs its case: it can only skip itself
    }
    return std::nullopt;
}

// Pairs a wire code with its message: ok, failed and time_limit_exceeded must come with an empty
// message, while failed_with_message and skipped take any message, the empty one included. A code
// with no case here falls out of the switch and is refused.
std::optional<TestOutcome> outcome_of(std::uint8_t code, std::string_view message) {
    const bool has_message = !message.empty();
    switch (static_cast<WireOutcome>(code)) {
        case WireOutcome::ok:
            return has_message ? std::nullopt : std::optional(TestOutcome::ok());
        case WireOutcome::failed:
            return has_message ? std::nullopt : std::optional(TestOutcome::failed());
        case WireOutcome::failed_with_message:
            return TestOutcome::failed_with_message(std::string(message));
        case WireOutcome::skipped:
            return TestOutcome::skipped(std::string(message));
        case WireOutcome::time_limit_exceeded:
            return has_message ? std::nullopt : std::optional(TestOutcome::time_limit_exceeded());
    }
    return std::nullopt;
}

// The record kinds as the frame spells them: each by its place in this list, so that
// one list says both ways.
using RecordKind = FailureRecord::Kind;
// Appending a kind keeps the earlier codes, but inserting or reordering one changes the codes of
// every kind after it, for both sides at once. For example, check is 0, crash 6 and time_limit 8.
constexpr RecordKind wire_kinds[] = {
    RecordKind::check,     RecordKind::require, RecordKind::panic,
    RecordKind::exception, RecordKind::skip,    RecordKind::no_abort,
    RecordKind::crash,     RecordKind::exit,    RecordKind::time_limit,
};

// Searches wire_kinds front to back. A kind missing from it comes out as the list's size, 9.
std::uint8_t wire_kind(RecordKind kind) {
    std::uint8_t code = 0;
    while (code < std::size(wire_kinds) && wire_kinds[code] != kind)
        ++code;
    return code;  // past the list, which the decoder refuses, for a kind not in it
}

std::optional<RecordKind> kind_of(std::uint8_t code) {
    if (code >= std::size(wire_kinds))
        return std::nullopt;
    return wire_kinds[code];
}

// Writes all eight bytes, lowest first, whatever the value: 258 (0x102) becomes 02 01 00 00 00 00
// 00 00.
void put_u64(std::string& out, std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte)
        out.push_back(static_cast<char>((value >> (8 * byte)) & 0xff));
}

// A text is its size as eight bytes followed by its bytes unchanged, so it may hold any byte, NUL
// included.
void put_text(std::string& out, std::string_view text) {
    put_u64(out, text.size());
    out.append(text);
}

// The fields go in the order read_record reads them. A field added on one side only misreads every
// field after it.
void put_record(std::string& out, const FailureRecord& record) {
    out.push_back(static_cast<char>(wire_kind(record.kind)));
    put_text(out, record.file);
    put_u64(out, record.line);
    put_u64(out, record.column);
    for (const std::string* text : {&record.expression, &record.left, &record.right,
                                    &record.tolerance, &record.difference, &record.message})
        put_text(out, *text);
    // The info lines go as a count and then each line, so an empty list is just a zero count.
    put_u64(out, record.info.size());
    for (const std::string& line : record.info)
        put_text(out, line);
    put_text(out, record.thread);
    put_text(out, record.text);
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
    // Takes the next eight bytes as a little-endian number, the inverse of put_u64. The loop
    // starts at the last byte, so the first byte ends up lowest.
    std::optional<std::uint64_t> u64() {
        if (rest_.size() < 8)
            return std::nullopt;
        std::uint64_t value = 0;
        for (int byte = 7; byte >= 0; --byte)
            value = (value << 8) | static_cast<std::uint8_t>(rest_[static_cast<std::size_t>(byte)]);
        rest_.remove_prefix(8);
        return value;
    }
    // Takes `count` bytes as a view into the frame, or nothing when fewer remain. The view lives
    // only as long as the frame's bytes do.
    std::optional<std::string_view> bytes(std::uint64_t count) {
        if (count > rest_.size())
            return std::nullopt;
        const std::string_view taken = rest_.substr(0, static_cast<std::size_t>(count));
        rest_.remove_prefix(taken.size());
        return taken;
    }
    // Reads a length and then that many bytes into `into`. When either read fails, `into` is left
    // unchanged.
    bool text(std::string& into) {
        const std::optional<std::uint64_t> length = u64();
        const std::optional<std::string_view> taken =
            length ? bytes(*length) : std::optional<std::string_view>();
        if (taken)
            into = *taken;
        return taken.has_value();
    }
    bool at_end() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// Reads the fields in put_record's order. Any failure discards the partly filled record.
std::optional<FailureRecord> read_record(Reader& in) {
    const std::optional<std::uint8_t> code = in.u8();
    // A missing byte and an unknown code both end here.
    const std::optional<FailureRecord::Kind> kind = code ? kind_of(*code) : std::nullopt;
    if (!kind)
        return std::nullopt;
    FailureRecord record;
    record.kind = *kind;
    if (!in.text(record.file))
        return std::nullopt;
    const std::optional<std::uint64_t> line = in.u64();
    const std::optional<std::uint64_t> column = in.u64();
    if (!line || !column)
        return std::nullopt;
    record.line = *line;
    record.column = *column;
    for (std::string* text : {&record.expression, &record.left, &record.right, &record.tolerance,
                              &record.difference, &record.message})
        if (!in.text(*text))
            return std::nullopt;
    const std::optional<std::uint64_t> lines = in.u64();
    if (!lines)
        return std::nullopt;
    // Each line takes 8 bytes at least: a count past the frame fails at its end.
    for (std::uint64_t i = 0; i < *lines; ++i)
        if (!in.text(record.info.emplace_back()))
            return std::nullopt;
    if (!in.text(record.thread) || !in.text(record.text))
        return std::nullopt;
    return record;
}

// Reads the kept and dropped counts, then the kept records, appending to `into`. A false return
// can leave some records appended; decode_child_result then drops the whole result.
bool read_records(Reader& in, FailureRecords& into) {
    const std::optional<std::uint64_t> kept = in.u64();
    const std::optional<std::uint64_t> dropped = in.u64();
    // One form per list: records are dropped only once the list is full.
    if (!kept || !dropped || *kept > FailureRecords::limit ||
        (*dropped != 0 && *kept != FailureRecords::limit))
        return false;
    // Because the kept count was checked against the limit, a frame cannot make this loop run past
    // it.
    for (std::uint64_t i = 0; i < *kept; ++i) {
        std::optional<FailureRecord> record = read_record(in);
        if (!record)
            return false;
        into.kept.push_back(std::move(*record));
    }
    into.dropped = *dropped;
    return true;
}

}  // namespace

// For attempt 2, time measured, no note, and case a::b, this yields 1:2:t:a::b.
std::string encode_child_request(const ChildRequest& request) {
    std::string out(request_version);
    out.append(std::to_string(request.attempt)).push_back(':');
    if (request.measure_time)
        out.push_back('t');
    if (request.note_shown)
        out.push_back('n');
    out.push_back(':');
    out.append(request.name);
    return out;
}

std::optional<ChildRequest> decode_child_request(std::string_view text) {
    if (!text.starts_with(request_version))
        return std::nullopt;
    text.remove_prefix(request_version.size());
    ChildRequest request;
    const char* const end = text.data() + text.size();
    // from_chars into an unsigned value reports an error for a sign, for no digits at all and for
    // a number too big for 64 bits.
    const auto [after, error] = std::from_chars(text.data(), end, request.attempt);
    const std::size_t digits = static_cast<std::size_t>(after - text.data());
    // One spelling per number: no sign, no leading zero.
    if (error != std::errc() || (digits > 1 && text.front() == '0'))
        return std::nullopt;
    text.remove_prefix(digits);
    if (!text.starts_with(':'))
        return std::nullopt;
    text.remove_prefix(1);
    // The first colon after the attempt ends the flags. The name is everything after it and may
    // itself hold colons: 1:0::a::b gives no flags and the name a::b.
    const std::size_t flags_end = text.find(':');
    if (flags_end == std::string_view::npos)
        return std::nullopt;
    std::string_view flags = text.substr(0, flags_end);
    // Each flag is taken at most once and only in the order t then n. Spellings such as nt or tt
    // leave a letter over and are refused.
    if (flags.starts_with('t')) {
        request.measure_time = true;
        flags.remove_prefix(1);
    }
    if (flags.starts_with('n')) {
        request.note_shown = true;
        flags.remove_prefix(1);
    }
    if (!flags.empty())
        return std::nullopt;
    // An empty name is accepted here.
    request.name = text.substr(flags_end + 1);
    return request;
}

// One variable, named by setting_name from the request suffix, holding the encoded request.
std::vector<std::pair<std::string, std::string>> child_request_environment(
    const ChildRequest& request) {
    return {{setting_name(child_setting::request), encode_child_request(request)}};
}

std::optional<std::string> encode_child_result(const ChildResult& result) {
    const std::optional<WireOutcome> outcome = wire_outcome(result.outcome);
    if (!outcome)
        return std::nullopt;
    const std::string& message = result.outcome.message();
    std::string out(magic);
    out.push_back(static_cast<char>(*outcome));
    // The flag byte says which optional part follows: with timed, the eight-byte time comes next;
    // without it, the message does.
    out.push_back(
        static_cast<char>((result.exec_time ? timed : 0) | (result.note_written ? note : 0)));
    // A negative count is cast to a value above the int64 maximum, which the decoder refuses.
    if (result.exec_time)
        put_u64(out, static_cast<std::uint64_t>(result.exec_time->count()));
    put_text(out, message);
    put_u64(out, result.failures.kept.size());
    put_u64(out, result.failures.dropped);
    for (const FailureRecord& record : result.failures.kept)
        put_record(out, record);
    return out;
}

std::optional<ChildResult> decode_child_result(std::string_view bytes) {
    Reader in(bytes);
    // A frame shorter than the magic yields nothing here, which never equals the magic.
    if (in.bytes(magic.size()) != magic)
        return std::nullopt;
    const std::optional<std::uint8_t> code = in.u8();
    const std::optional<std::uint8_t> flags = in.u8();
    // The outcome code is checked later, against the message.
    if (!code || !flags || (*flags & ~(timed | note)) != 0)
        return std::nullopt;
    ChildResult result;
    result.note_written = (*flags & note) != 0;
    if ((*flags & timed) != 0) {
        const std::optional<std::uint64_t> nanos = in.u64();
        // The count must fit the signed 64-bit count that std::chrono::nanoseconds holds.
        if (!nanos || *nanos > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        result.exec_time = std::chrono::nanoseconds(static_cast<std::int64_t>(*nanos));
    }
    std::string message;
    if (!in.text(message))
        return std::nullopt;
    std::optional<TestOutcome> outcome = outcome_of(*code, message);
    // The outcome is checked before the records are read, and the frame must end exactly after the
    // last record: one byte more or less refuses it.
    if (!outcome || !read_records(in, result.failures) || !in.at_end())
        return std::nullopt;
    result.outcome = std::move(*outcome);
    return result;
}

}  // namespace runner
