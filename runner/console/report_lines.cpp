/*
 * Formats the lines that the pretty and terse reports share. Each function builds its line in a
 * string and hands it to ConsoleOutput in one write. The bench result is the exception: it writes
 * the coloured word and the plain rest separately.
 */
#include <runner/console/report_lines.hpp>

#include <runner/core/text_forms.hpp>

namespace runner {

IoStatus write_run_start(ConsoleOutput& out, std::uint64_t count,
                         std::optional<std::uint64_t> shuffle_seed) {
    std::string line = "\nrunning ";
    line.append(std::to_string(count));
    line.append(count == 1 ? " test" : " tests");
    if (shuffle_seed) {
        line.append(" (shuffle seed: ");
        line.append(std::to_string(*shuffle_seed));
        line.push_back(')');
    }
    line.push_back('\n');
    return out.write_plain(line);
}

IoStatus write_timeout_notice(ConsoleOutput& out, const TestDescriptor& desc) {
    constexpr std::string_view tail = " has been running for over 60 seconds\n";
    std::string line;
    // 5 is the length of "test ", so the reserve fits the line exactly.
    line.reserve(5 + desc.name.size() + tail.size());
    line.append("test ").append(desc.name).append(tail);
    return out.write_plain(line);
}

std::string_view mode_label(const TestDescriptor& desc) {
    // An ignored case gets no label, whatever else it is marked. A panic expectation wins over
    // compile fail, which wins over no-run.
    if (desc.ignore)
        return {};
    if (desc.panic_expectation.kind != PanicExpectation::Kind::not_expected)
        return "should panic";
    if (desc.compile_fail)
        return "compile fail";
    if (desc.no_run)
        return "compile";
    return {};
}

void append_name_prefix(std::string& to, const TestDescriptor& desc, std::size_t name_width) {
    const std::string_view label = mode_label(desc);
    // Only pad_on_right names shorter than the width are padded. For example, a 4-byte name with
    // width 10 gets 6 spaces, and a longer name gets none.
    const std::size_t padding =
        desc.padding == NamePadding::pad_on_right && desc.name.size() < name_width
            ? name_width - desc.name.size()
            : 0;
    // The extra 3 bytes are for " - " before the label.
    const std::size_t label_part = label.empty() ? 0 : 3 + label.size();
    // Sized once and filled in place: this runs once per result.
    const std::size_t at = to.size();
    // 5 bytes for "test " and 5 for " ... ". Resize fills with spaces, so the padding needs no
    // writes of its own.
    to.resize(at + 5 + desc.name.size() + padding + label_part + 5, ' ');
    char* out = to.data() + at;
    const auto put = [&out](std::string_view text) {
        text.copy(out, text.size());
        out += text.size();
    };
    put("test ");
    put(desc.name);
    out += padding;  // already spaces
    if (!label.empty()) {
        put(" - ");
        put(label);
    }
    put(" ... ");
}

IoStatus write_name_prefix(ConsoleOutput& out, const TestDescriptor& desc, std::size_t name_width) {
    std::string prefix;
    append_name_prefix(prefix, desc, name_width);
    return out.write_plain(prefix);
}

IoStatus write_discovered(ConsoleOutput& out, const TestDescriptor& desc,
                          std::string_view kind_label) {
    std::string line;
    // 2 bytes for ": " and 1 for the line feed.
    line.reserve(desc.name.size() + 2 + kind_label.size() + 1);
    line.append(desc.name).append(": ").append(kind_label).push_back('\n');
    return out.write_plain(line);
}

IoStatus write_doctest_times(ConsoleOutput& out, double total_seconds, double compilation_seconds) {
    std::string line = "all doctests ran in ";
    // Two digits after the point, as in "1.50s".
    line.append(fixed_decimal(total_seconds, 2));
    line.append("s; merged doctests compilation took ");
    line.append(fixed_decimal(compilation_seconds, 2));
    line.append("s\n");
    return out.write_plain(line);
}

IoStatus write_bench_result(ConsoleOutput& out, const BenchSamples& samples,
                            std::string_view tail) {
    // If the coloured write fails, the figures are not written.
    RUNNER_TRY(out.write_colored("bench", Color::cyan));
    std::string rest = ": ";
    rest.append(bench_figures(samples)).append(tail);
    return out.write_plain(rest);
}

}  // namespace runner
