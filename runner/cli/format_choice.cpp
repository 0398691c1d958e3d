/*
 * Derives the --format help texts and the chosen format from a FormatTable of format pointers.
 * Each function walks the table in order, so the first entry is the default and earlier entries
 * win ties. choose_format returns either a format or a one-line refusal message.
 */
#include <runner/cli/format_choice.hpp>

#include <algorithm>
#include <cstddef>

#include <runner/cli/unstable_channel.hpp>

namespace runner {

std::string format_hint(FormatTable formats) {
    std::string hint;
    for (const ReportFormat* format : formats) {
        if (!hint.empty())
            hint.push_back('|');
        hint.append(format->name);
    }
    return hint;
}

std::string format_description(FormatTable formats) {
    std::string text = "Configure formatting of output:\n";
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const ReportFormat& format = *formats[i];
        text.append("    ").append(format.name).append(" = ").append(format.summary);
        // The last entry ends with a plain newline instead of ";\n".
        text.append(i + 1 < formats.size() ? ";\n" : "\n");
    }
    return text;
}

const ReportFormat& quiet_format(FormatTable formats) {
    for (const ReportFormat* format : formats)
        if (format->quiet)
            return *format;
    // front() needs a nonempty table. When no format is marked quiet, -q means the default format.
    return *formats.front();
}

std::string untimed_formats(FormatTable formats) {
    std::string text;
    for (const ReportFormat* format : formats) {
        if (format->shows_times)
            continue;
        if (!text.empty())
            text.append(" or ");
        text.append("--format=").append(format->name);
    }
    return text;
}

namespace {

// "a, b, c or d".
std::string names_in_prose(FormatTable formats) {
    std::string text;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Formats a, b and c give "a, b or c"; a single format gives just its name.
        if (i > 0)
            text.append(i + 1 < formats.size() ? ", " : " or ");
        text.append(formats[i]->name);
    }
    return text;
}

}  // namespace

std::variant<const ReportFormat*, std::string> choose_format(FormatTable formats,
                                                             const std::optional<std::string>& name,
                                                             bool quiet, bool unstable) {
    // Without --format, -q picks the quiet format; otherwise the first entry is used.
    if (!name)
        return quiet ? &quiet_format(formats) : formats.front();
    // Names are compared exactly, byte for byte.
    const auto found =
        std::find_if(formats.begin(), formats.end(),
                     [&](const ReportFormat* format) { return format->name == *name; });
    if (found == formats.end())
        return "argument for --format must be " + names_in_prose(formats) + " (was " + *name + ")";
    // An unknown name is reported before this check, so the gate refusal only ever concerns a real
    // format.
    if ((*found)->gated && !unstable)
        return "The \"" + *name + "\" format is only accepted on " + unstable_channel() +
               " with -Z unstable-options";
    return *found;
}

}  // namespace runner
