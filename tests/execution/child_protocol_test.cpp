/*
 * Round-trips case results and case requests through the child protocol's encoders and decoders,
 * and gives the decoders damaged or foreign bytes that each must refuse. A result carries an
 * outcome, an optional time, a flag and a bounded list of failure records. The tests build a
 * result, encode it with frame, decode it and compare it field by field. The refusal tests start
 * from one valid frame and change single bytes at offsets taken from the layout written beside
 * them, so any change to that layout must move these offsets too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <runner/execution/child_protocol.hpp>

namespace runner {
namespace {

using namespace std::chrono_literals;
using Kind = TestOutcome::Kind;

// Encodes a result the way a case process would send it. If the encoder refuses, the calling test
// fails and an empty string is returned; the decoder refuses empty input too, so a missing frame
// shows up as both failures.
std::string frame(const ChildResult& result) {
    std::optional<std::string> bytes = encode_child_result(result);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
}

// Sets every text part of a record. The message holds an embedded zero, built with an explicit
// length so the zero is kept, and the info entries include an empty one and one that is not valid
// UTF-8, so a round trip must keep the exact bytes.
FailureRecord full_record() {
    FailureRecord record;
    record.kind = FailureRecord::Kind::check;
    record.file = "tests/a.cpp";
    record.line = 12;
    record.column = 5;
    record.expression = "rows == 3";
    record.left = "2";
    record.right = "3";
    record.tolerance = "0.5";
    record.difference = "1.0";
    record.message = std::string("after \0 insert", 14);
    record.info = {"row 1", "", "col \xff"};
    record.thread = "worker";
    record.text = "assertion failed: rows == 3\n  left: 2\n right: 3";
    return record;
}

TEST(ChildResult, EveryOutcomeComesBackAsSent) {
    // Covers each outcome a case process sends, with and without a time and with the note flag
    // both ways. The multi-line message is built with an explicit length so its embedded zero
    // survives.
    const ChildResult sent[] = {
        {TestOutcome::ok(), std::nullopt, false, {}},
        {TestOutcome::ok(), 1234567ns, true, {}},
        {TestOutcome::failed(), 0ns, false, {}},
        {TestOutcome::failed_with_message(std::string("two\nlines, a \0 and \xff", 21)),
         5ns,
         false,
         {}},
        {TestOutcome::failed_with_message(""), std::nullopt, false, {}},
        {TestOutcome::skipped("no display"), std::nullopt, true, {}},
        {TestOutcome::time_limit_exceeded(), 2s, false, {}},
    };
    for (const ChildResult& result : sent) {
        SCOPED_TRACE(result.outcome.message());
        const std::optional<ChildResult> back = decode_child_result(frame(result));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->outcome.kind(), result.outcome.kind());
        EXPECT_EQ(back->outcome.message(), result.outcome.message());
        EXPECT_EQ(back->exec_time, result.exec_time);
        EXPECT_EQ(back->note_written, result.note_written);
        // None of these results carries records, so none may appear after decoding.
        EXPECT_TRUE(back->failures.empty());
    }
}

TEST(ChildResult, FailureRecordsComeBackWholeInOrderWithTheCountOfTheRest) {
    using RK = FailureRecord::Kind;
    // Adds one record of each kind, each with its own line, so the comparison catches both a
    // changed order and a wrong kind.
    ChildResult few{TestOutcome::failed_with_message("x"), 3ns, false, {}};
    for (const RK kind : {RK::check, RK::require, RK::panic, RK::exception, RK::skip, RK::no_abort,
                          RK::crash, RK::exit, RK::time_limit}) {
        FailureRecord record = full_record();
        record.kind = kind;
        // Uses the kind's numeric value plus one as the line, which makes every record in this
        // list distinct.
        record.line = static_cast<std::uint64_t>(kind) + 1;
        few.failures.add(record);
    }
    ChildResult full{TestOutcome::failed(), std::nullopt, false, {}};
    // Adds seven more records than the list holds. The extra ones are only counted in dropped, and
    // that count must also survive the round trip.
    for (std::size_t i = 0; i < FailureRecords::limit + 7; ++i) {
        FailureRecord record = full_record();
        record.line = i;
        full.failures.add(record);
    }
    for (const ChildResult* result : {&few, &full}) {
        const std::optional<ChildResult> back = decode_child_result(frame(*result));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->failures, result->failures);
    }
    // Confirms that add itself stopped at the limit and counted the seven it refused, so the round
    // trip above compared a full list.
    EXPECT_EQ(full.failures.dropped, 7u);
}

// What only the run decides: a benchmark's figures (one runs there as a test), a
// case ignored or never started.
TEST(ChildResult, EncodesNoOutcomeThatACaseProcessNeverSends) {
    // Encoding returns no value for these outcomes; EXPECT_FALSE checks only whether the optional
    // holds a value.
    for (const TestOutcome& outcome : {TestOutcome::bench({}), TestOutcome::ignored(),
                                       TestOutcome::not_run("the run ended early")})
        EXPECT_FALSE(encode_child_result({outcome, std::nullopt, false, {}}));
}

TEST(ChildResult, RefusesWhatIsNotExactlyOneResult) {
    // A valid frame for a failed outcome with a message and a time. Each damaged copy below
    // changes it in one place.
    const std::string good = frame({TestOutcome::failed_with_message("boom"), 7ns, false, {}});
    // magic 4, outcome 1, flags 1, time 8, length 8, "boom", kept 8, dropped 8
    constexpr std::size_t length_at = 14;
    // Derived as 14 for the length's offset, plus its 8 bytes, plus the 4 of "boom". The dropped
    // count starts 8 bytes later.
    constexpr std::size_t kept_at = 26;
    std::string other_version = good;
    // Changes the last byte of the magic, which the decoder must read as another version.
    other_version[3] = '\x01';
    std::string unknown_flag = good;
    // Byte 5 holds the flags, and 0x04 is a bit the decoder does not know.
    unknown_flag[5] = static_cast<char>(unknown_flag[5] | 0x04);
    std::string unknown_kind = good;
    // Byte 4 holds the outcome kind.
    unknown_kind[4] = '\x09';
    std::string long_length = good;
    long_length[length_at] = '\x40';  // claims more than follows
    std::string huge_length = good;
    // All eight length bytes set to 0xff ask for more than any allocation could hold.
    for (std::size_t at = length_at; at < length_at + 8; ++at)
        huge_length[at] = '\xff';
    std::string too_many_kept = good;
    // Writes limit + 1 into the first byte of the kept count, which this row treats as the count's
    // lowest byte.
    too_many_kept[kept_at] = static_cast<char>(FailureRecords::limit + 1);
    std::string dropped_early = good;
    // Dropped may be nonzero only once the kept list is full.
    dropped_early[kept_at + 8] = '\x01';  // dropped with none kept
    std::string one_record = good;
    // Claims one kept record, but the frame ends with no record bytes after the counts.
    one_record[kept_at] = '\x01';
    const std::string with_record =
        frame({TestOutcome::failed(), std::nullopt, false, {{full_record()}, 0}});
    std::string unknown_record_kind = with_record;
    // Offset 30 is magic, outcome, flags, then the empty message's length and the two counts. The
    // result has no time, so no time field comes first, and the record starts with its kind byte.
    unknown_record_kind[4 + 1 + 1 + 8 + 8 + 8] = '\x09';
    // Flags 0x01 with eight 0xff bytes give a time field that reads as negative when taken as
    // signed. Zero length, kept and dropped counts follow.
    const std::string negative_time =
        std::string("RCR\x02\x01\x01", 6) + std::string(8, '\xff') + std::string(24, '\0');
    // Outcome byte 0 and flags 0, so no time field follows. The length of 1 and the "x" then put a
    // message on the outcome this row calls ok, followed by two zero counts.
    const std::string message_on_ok = std::string("RCR\x02\x00\x00", 6) + "\x01" +
                                      std::string(7, '\0') + "x" + std::string(16, '\0');
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"nothing", ""},
        {"the magic alone", std::string("RCR\x02", 4)},
        {"another program's bytes", "hello, world\n"},
        {"another version", other_version},
        {"an unknown flag", unknown_flag},
        {"an unknown outcome", unknown_kind},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut inside the time", good.substr(0, 10)},
        {"a byte too many", good + "!"},
        {"a length past the end", long_length},
        {"a length past any memory", huge_length},
        {"more records kept than a case keeps", too_many_kept},
        {"records dropped before the list was full", dropped_early},
        {"a record counted that is not there", one_record},
        {"an unknown record kind", unknown_record_kind},
        {"a record cut short", with_record.substr(0, with_record.size() - 1)},
        {"a negative time", negative_time},
        {"a message on an ok outcome", message_on_ok},
        {"two results", good + good},
    };
    // Guards the table: the unchanged frames decode, so each refusal below comes from its single
    // change.
    ASSERT_TRUE(decode_child_result(good).has_value());
    ASSERT_TRUE(decode_child_result(with_record).has_value());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(decode_child_result(row.bytes).has_value());
    }
}

TEST(ChildRequest, ComesBackAsSent) {
    // The third row uses the largest 64-bit value with an empty name. The fourth puts colons,
    // spaces and a two-byte UTF-8 character in the name, which survive because the name is the
    // last field.
    const ChildRequest sent[] = {
        {"plain", 0, false, false},
        {"a::b:c", 3, true, false},
        {"", 18446744073709551615u, false, true},
        {"names with spaces, ':' and \xc3\xa9", 1, true, true},
    };
    for (const ChildRequest& request : sent) {
        SCOPED_TRACE(request.name);
        EXPECT_EQ(decode_child_request(encode_child_request(request)), request);
    }
    // Pins the text form: a leading 1, the number, the set flags as t then n, then the name.
    EXPECT_EQ(encode_child_request({"x", 2, true, true}), "1:2:tn:x");
}

TEST(ChildRequest, RefusesWhatIsNotExactlyOneRequest) {
    // Each text breaks one rule: a different first field, a missing field or name, a number that
    // is empty, zero-padded, signed or past 64 bits, or flags that are out of order, repeated or
    // unknown.
    for (const char* text :
         {"", "x", "2:0::x", "1:", "1::t:x", "1:01:t:x", "1:+1:t:x", "1:18446744073709551616::x",
          "1:0:nt:x", "1:0:tt:x", "1:0:q:x", "1:0:t", "1:0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decode_child_request(text).has_value());
    }
}

}  // namespace
}  // namespace runner
