/*
 * Writes the end-of-run sections and the result line. write_section first measures the whole
 * section with blocks_size, reserves that room once, then appends each entry's output blocks in
 * the given order, then the sorted entry names, and writes everything at once. A block holds a
 * case's output decoded lossily as UTF-8 and its failure message as a note. Blocks of failed
 * earlier attempts come before the case's own block.
 */
#include <runner/console/run_summary.hpp>

#include <algorithm>

#include <runner/base/large_buffer.hpp>
#include <runner/base/utf8.hpp>
#include <runner/core/text_forms.hpp>

namespace runner {

namespace {

constexpr std::string_view note_head = "note: ";
constexpr std::string_view block_head = "---- ";
constexpr std::string_view block_tail = " stdout ----\n";
constexpr std::string_view attempt_head = " stdout (attempt ";
constexpr std::string_view attempt_tail = ") ----\n";

// Counts the raw bytes a block shows before its closing line feed: the output, plus "note: " and
// the message when there is one. Zero means the block is left out.
std::size_t shown_size(const std::string& output, const std::string* message) {
    return output.size() + (message != nullptr ? note_head.size() + message->size() : 0);
}
std::size_t shown_size(const CaseOutput& entry) {
    return shown_size(entry.output, entry.failure_message ? &*entry.failure_message : nullptr);
}
// Only a failed_with_message outcome carries a message; other attempts show their output alone.
const std::string* message_of(const FailedAttempt& attempt) {
    return attempt.outcome.kind() == TestOutcome::Kind::failed_with_message
               ? &attempt.outcome.message()
               : nullptr;
}

// The output, decoded, and the message as a note that follows it.
void append_shown(std::string& text, const std::string& output, const std::string* message) {
    append_utf8_lossy(text, output);
    // The note follows the output as if the case had printed it last; its ASCII
    // start ends any sequence the output left open, so decoding apart changes nothing.
    if (message != nullptr)
        append_utf8_lossy(text.append(note_head), *message);
    text.push_back('\n');
}

// The blocks of the entry's failed attempts that show something, then its own.
void append_blocks(std::string& text, const CaseOutput& entry) {
    for (std::size_t i = 0; i < entry.earlier_attempts.size(); ++i) {
        const FailedAttempt& attempt = entry.earlier_attempts[i];
        // Attempts with neither output nor message are skipped, but the numbering still counts
        // them, so N is the attempt's place among all earlier attempts, counting from 1.
        if (shown_size(attempt.output, message_of(attempt)) == 0)
            continue;
        text.append(block_head).append(entry.desc.name).append(attempt_head);
        text.append(std::to_string(i + 1)).append(attempt_tail);
        append_shown(text, attempt.output, message_of(attempt));
    }
    if (shown_size(entry) == 0)
        return;
    text.append(block_head).append(entry.desc.name).append(block_tail);
    append_shown(text, entry.output, entry.failure_message ? &*entry.failure_message : nullptr);
}

// The room the entry's blocks take, and whether it has any.
std::size_t blocks_size(const CaseOutput& entry) {
    std::size_t size = 0;
    // The 20 bytes cover the attempt number, which has at most 20 decimal digits for a 64-bit
    // count. The final 1 is the line feed that append_shown ends with.
    for (const FailedAttempt& attempt : entry.earlier_attempts)
        if (const std::size_t shown = shown_size(attempt.output, message_of(attempt)); shown > 0)
            size += block_head.size() + entry.desc.name.size() + attempt_head.size() + 20 +
                    attempt_tail.size() + shown + 1;
    if (const std::size_t shown = shown_size(entry); shown > 0)
        size += block_head.size() + entry.desc.name.size() + block_tail.size() + shown + 1;
    return size;
}

}  // namespace

IoStatus write_section(ConsoleOutput& out, std::string_view title,
                       const RunState::Entries& entries) {
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    // The title line appears twice, each time as a line feed, the title, ":" and a line feed (3
    // bytes). The extra 1 is for the blank line after the first title when blocks follow.
    std::size_t size = 2 * (title.size() + 3) + 1;
    bool has_blocks = false;
    for (const CaseOutput& entry : entries) {
        names.emplace_back(entry.desc.name);
        // Four spaces of indent, the name and its line feed.
        size += 4 + entry.desc.name.size() + 1;
        if (const std::size_t blocks = blocks_size(entry); blocks > 0) {
            has_blocks = true;
            size += blocks;
        }
    }
    // Names are views into the entries, so the entries must outlive the sort and the appends; the
    // sort compares bytes.
    std::sort(names.begin(), names.end());

    std::string text;
    reserve_large(text, size);
    text.append("\n").append(title).append(":\n");
    if (has_blocks)
        text.push_back('\n');
    for (const CaseOutput& entry : entries)
        append_blocks(text, entry);
    text.append("\n").append(title).append(":\n");
    for (const std::string_view name : names)
        text.append("    ").append(name).push_back('\n');
    return out.write_plain(text);
}

IoStatus write_summary_line(ConsoleOutput& out, const RunState& state) {
    RUNNER_TRY(out.write_plain("\ntest result: "));
    // The result word is a green ok only when nothing failed, however many cases were ignored or
    // filtered out.
    if (state.failed == 0)
        RUNNER_TRY(out.write_colored("ok", Color::green));
    else
        RUNNER_TRY(out.write_colored("FAILED", Color::red));
    std::string tail = ". ";
    tail.append(std::to_string(state.passed)).append(" passed; ");
    tail.append(std::to_string(state.failed)).append(" failed; ");
    tail.append(std::to_string(state.ignored)).append(" ignored; ");
    tail.append(std::to_string(state.measured)).append(" measured; ");
    tail.append(std::to_string(state.filtered_out)).append(" filtered out");
    // Counted only when failed cases run again: without, no case can be flaky.
    if (state.retries != 0)
        tail.append("; ").append(std::to_string(state.flaky)).append(" flaky");
    // Two digits after the point.
    if (state.exec_time)
        tail.append("; finished in ").append(seconds_text(*state.exec_time, 2)).append("s");
    tail.append("\n\n");
    return out.write_plain(tail);
}

}  // namespace runner
