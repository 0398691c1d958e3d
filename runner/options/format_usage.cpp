/*
 * Renders an option table as help text: the brief, an "Options:" heading, then one row per option.
 * Each row has its names and value hint padded to a fixed column, followed by a description
 * word-wrapped beneath that column. When any row has a short name, rows without one are indented
 * so that their long names line up. The text is built into one string, reserved up front from a
 * rough size estimate.
 */
#include <runner/options/format_usage.hpp>

#include <algorithm>

namespace runner {
namespace {

// Descriptions start at this column; a names part that reaches it pushes the description onto the
// next line.
constexpr std::size_t description_column = 24;
constexpr std::size_t line_width = 54;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Strips ASCII whitespace from both ends; text that is all spaces becomes empty.
std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Pours the words of each source line greedily into display lines of at most
// line_width bytes; a longer word stands alone on its line.
void append_description(std::string& out, std::string_view text) {
    // Because width resets to 0 for each source line, every '\n' in the description starts a new
    // display line; only the very first display line continues the names part without an indent.
    text = trim(text);
    bool first_display_line = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t line_end = std::min(text.find('\n', pos), text.size());
        std::size_t width = 0;  // of the current display line; 0: none open for this source line
        while (pos < line_end) {
            while (pos < line_end && is_space(text[pos]))
                ++pos;
            std::size_t word_end = pos;
            while (word_end < line_end && !is_space(text[word_end]))
                ++word_end;
            if (word_end == pos)
                break;
            const std::string_view word = text.substr(pos, word_end - pos);
            pos = word_end;
            // Example: at width 50, a 3-byte word reaches 54 and fits; a 4-byte word would start a
            // new indented line.
            if (width != 0 && width + 1 + word.size() <= line_width) {
                out += ' ';
                width += 1 + word.size();
            } else {
                if (!first_display_line) {
                    out += '\n';
                    out.append(description_column, ' ');
                }
                first_display_line = false;
                width = word.size();
            }
            out.append(word);
        }
        // Skips the '\n'; after the last source line this goes past text.size() and ends the loop.
        pos = line_end + 1;
    }
}

// Example: flag row "q"/"quiet" gives "    -q, --quiet " (16 bytes), padded with 8 spaces to
// column 24.
void append_row(std::string& out, const OptionSpec& row, bool short_column) {
    const std::size_t start = out.size();
    out.append("    ");
    if (!row.short_name.empty()) {
        out += '-';
        out.append(row.short_name);
        out.append(row.long_name.empty() ? " " : ", ");
    } else if (short_column) {
        out.append("    ");
    }
    if (!row.long_name.empty()) {
        out.append("--");
        out.append(row.long_name);
        out += ' ';
    }
    if (row.option_kind != OptionKind::flag)
        out.append(row.hint);
    const std::size_t width = out.size() - start;
    // A names part of exactly 24 bytes also wraps, so the description never touches the names.
    if (width < description_column) {
        out.append(description_column - width, ' ');
    } else {
        out += '\n';
        out.append(description_column, ' ');
    }
    append_description(out, row.description);
}

}  // namespace

std::string format_usage(std::string_view brief, const OptionTable& table) {
    const std::vector<OptionSpec>& rows = table.rows();
    const bool short_column = std::any_of(
        rows.begin(), rows.end(), [](const OptionSpec& row) { return !row.short_name.empty(); });
    // The estimate allows two columns of padding per row and half the description again for wrap
    // indents; it only sizes the reservation.
    std::size_t estimate = brief.size() + 16;
    for (const OptionSpec& row : rows)
        estimate += 2 * description_column + row.long_name.size() + row.hint.size() +
                    row.description.size() + row.description.size() / 2;
    std::string out;
    out.reserve(estimate);
    out.append(brief);
    out.append("\n\nOptions:\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are separated by line feeds, and one more follows the last row.
        if (i != 0)
            out += '\n';
        append_row(out, rows[i], short_column);
    }
    out += '\n';
    return out;
}

}  // namespace runner
