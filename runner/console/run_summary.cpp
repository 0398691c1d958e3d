#include <runner/console/run_summary.hpp>

#include <algorithm>

#include <runner/base/large_buffer.hpp>
#include <runner/base/utf8.hpp>
#include <runner/core/text_forms.hpp>

namespace runner {

namespace {

constexpr std::string_view note_head = "note: ";

std::size_t shown_size(const CaseOutput& entry) {
    return entry.output.size() +
           (entry.failure_message ? note_head.size() + entry.failure_message->size() : 0);
}

}  // namespace

IoStatus write_section(ConsoleOutput& out, std::string_view title,
                       const RunState::Entries& entries) {
    constexpr std::string_view block_head = "---- ";
    constexpr std::string_view block_tail = " stdout ----\n";
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    std::size_t size = 2 * (title.size() + 3) + 1;
    bool has_blocks = false;
    for (const CaseOutput& entry : entries) {
        names.emplace_back(entry.desc.name);
        size += 4 + entry.desc.name.size() + 1;
        if (const std::size_t shown = shown_size(entry); shown > 0) {
            has_blocks = true;
            size += block_head.size() + entry.desc.name.size() + block_tail.size() + shown + 1;
        }
    }
    std::sort(names.begin(), names.end());

    std::string text;
    reserve_large(text, size);
    text.append("\n").append(title).append(":\n");
    if (has_blocks)
        text.push_back('\n');
    for (const CaseOutput& entry : entries) {
        if (shown_size(entry) == 0)
            continue;
        text.append(block_head).append(entry.desc.name).append(block_tail);
        append_utf8_lossy(text, entry.output);
        // The note follows the output as if the case had printed it last; its ASCII
        // start ends any sequence the output left open, so decoding apart changes nothing.
        if (entry.failure_message)
            append_utf8_lossy(text.append(note_head), *entry.failure_message);
        text.push_back('\n');
    }
    text.append("\n").append(title).append(":\n");
    for (const std::string_view name : names)
        text.append("    ").append(name).push_back('\n');
    return out.write_plain(text);
}

IoStatus write_summary_line(ConsoleOutput& out, const RunState& state) {
    RUNNER_TRY(out.write_plain("\ntest result: "));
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
    if (state.exec_time)
        tail.append("; finished in ").append(seconds_text(*state.exec_time, 2)).append("s");
    tail.append("\n\n");
    return out.write_plain(tail);
}

}  // namespace runner
