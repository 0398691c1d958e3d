/*
 * Round-trips case results, here without failure records, through encode_child_result and
 * decode_child_result. It also checks that the decoder refuses damaged, foreign or trailing bytes.
 * The damaged frames are made by editing bytes of one valid frame at offsets that follow its
 * layout: magic, outcome, flags, time, message length, message.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <runner/execution/child_result.hpp>

namespace runner {
namespace {

using namespace std::chrono_literals;
using Kind = TestOutcome::Kind;

TEST(ChildResult, EveryOutcomeComesBackAsSent) {
    const ChildResult sent[] = {
        {TestOutcome::ok(), std::nullopt, false},
        {TestOutcome::ok(), 1234567ns, true},
        {TestOutcome::failed(), 0ns, false},
        {TestOutcome::failed_with_message(std::string("two\nlines, a \0 and \xff", 21)), 5ns,
         false},
        {TestOutcome::failed_with_message(""), std::nullopt, false},
        {TestOutcome::ignored(), std::nullopt, false},
        {TestOutcome::skipped("no display"), std::nullopt, true},
        {TestOutcome::time_limit_exceeded(), 2s, false},
    };
    for (const ChildResult& result : sent) {
        SCOPED_TRACE(result.outcome.message());
        // Here the encoder returns the bytes directly, so every outcome in the table must encode,
        // ignored included.
        const std::optional<ChildResult> back = decode_child_result(encode_child_result(result));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->outcome.kind(), result.outcome.kind());
        EXPECT_EQ(back->outcome.message(), result.outcome.message());
        EXPECT_EQ(back->exec_time, result.exec_time);
        EXPECT_EQ(back->note_written, result.note_written);
    }
}

TEST(ChildResult, RefusesWhatIsNotExactlyOneResult) {
    const std::string good = encode_child_result({TestOutcome::failed_with_message("boom"), 7ns});
    std::string other_version = good;
    // The fourth byte no longer matches what the encoder writes, so the decoder must read it as
    // another version.
    other_version[3] = '\x02';
    std::string unknown_flag = good;
    unknown_flag[5] = static_cast<char>(unknown_flag[5] | 0x04);
    std::string unknown_kind = good;
    unknown_kind[4] = '\x09';
    std::string bench_kind = good;
    // The kind value is a known one, yet this decoder must still refuse a benchmark outcome.
    bench_kind[4] = static_cast<char>(Kind::bench);
    std::string long_length = good;
    long_length[good.size() - 4 - 8] = '\x05';  // claims 5 bytes, 4 follow
    std::string huge_length = good;
    // "boom" fills the last 4 bytes and its 8-byte length sits just before them. Setting the whole
    // length to 0xff asks for far more than follows.
    for (std::size_t at = good.size() - 4 - 8; at < good.size() - 4; ++at)
        huge_length[at] = '\xff';
    const std::string negative_time =
        std::string("RCR\x01\x01\x01", 6) + std::string(8, '\xff') + std::string(8, '\0');
    const std::string message_on_ok =
        std::string("RCR\x01\x00\x00", 6) + "\x01" + std::string(7, '\0') + "x";
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"nothing", ""},
        {"the magic alone", std::string("RCR\x01", 4)},
        {"another program's bytes", "hello, world\n"},
        {"another version", other_version},
        {"an unknown flag", unknown_flag},
        {"an unknown outcome", unknown_kind},
        {"a bench outcome", bench_kind},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut inside the time", good.substr(0, 10)},
        {"a byte too many", good + "!"},
        {"a length past the end", long_length},
        {"a length past any memory", huge_length},
        {"a negative time", negative_time},
        {"a message on an ok outcome", message_on_ok},
        {"two results", good + good},
    };
    // Guards the table: the unchanged frame decodes, so each refusal comes from its one change.
    ASSERT_TRUE(decode_child_result(good).has_value());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(decode_child_result(row.bytes).has_value());
    }
}

}  // namespace
}  // namespace runner
