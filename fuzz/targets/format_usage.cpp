// Renders tables built from arbitrary bytes and reads the help block back: every row
// in order, its description's words unchanged, and display lines poured greedily
// into 54 bytes, longer only for a single word.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <runner/options/format_usage.hpp>
#include <runner/options/option_chars.hpp>
#include "support/fuzz_input.hpp"

namespace {

using runner::OptionKind;
using runner::OptionSpec;

// column is where description text starts on every line; width limits the description text alone,
// not counting these 24 columns.
constexpr std::size_t column = 24;
constexpr std::size_t width = 54;

// These six ASCII characters are exactly where descriptions are split into words.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Names and hints are the program's own one-line texts: no white space in them.
std::string without_space(std::string text) {
    for (char& c : text) {
        if (is_space(c))
            c = '_';
    }
    return text;
}

// A row from "<control byte><short>\1<long>\1<hint>\1<description>".
OptionSpec make_row(std::string_view chunk) {
    OptionSpec row;
    // An empty chunk is read as the single byte 0x0f: both name bits are set but there are no
    // fields, so it falls back to the long name "name" and kind 3 % 3 = 0.
    if (chunk.empty())
        chunk = "\x0f";
    const auto control = static_cast<unsigned char>(chunk[0]);
    // Fields after the control byte are split on byte 1, and field() reads any missing field as
    // empty.
    const std::vector<std::string> fields = fuzz::split(chunk.substr(1), '\1');
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    const std::string short_text = without_space(field(0));
    // Bit 4 asks for a short name, which is cut to the length runner::option_char_length reports
    // at position 0.
    if ((control & 4) != 0 && !short_text.empty())
        row.short_name = short_text.substr(0, runner::option_char_length(short_text, 0));
    if ((control & 8) != 0) {
        row.long_name = without_space(field(1));
        // A long name that is exactly one option character gets "-x" added, so a long name never
        // consists of one option character.
        if (!row.long_name.empty() &&
            runner::option_char_length(row.long_name, 0) == row.long_name.size())
            row.long_name += "-x";
    }
    // This guarantees every row has at least one name.
    if (row.short_name.empty() && row.long_name.empty())
        row.long_name = "name";
    row.hint = without_space(field(2));
    row.description = field(3);
    // Bits 0–1 give 0 to 3, and % 3 folds 3 onto 0, so only kinds 0, 1 and 2 occur.
    row.option_kind = static_cast<OptionKind>((control & 3) % 3);
    return row;
}

// A description word, and whether it is the first word or follows a newline, in which case it must
// open a display line.
struct Word {
    std::string_view text;
    bool starts_line;
};

// Blank lines add no words; "a b\n\nc" gives a (starts line), b (does not), c (starts line).
std::vector<Word> words_of_description(std::string_view text) {
    std::vector<Word> words;
    bool line_start = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\n') {
            line_start = true;
            ++pos;
        } else if (is_space(text[pos])) {
            ++pos;
        } else {
            std::size_t end = pos;
            while (end < text.size() && !is_space(text[end]))
                ++end;
            words.push_back({text.substr(pos, end - pos), line_start});
            line_start = false;
            pos = end;
        }
    }
    return words;
}

// For short "v", long "verbose", hint "N" and a non-flag kind, this gives "    -v, --verbose N"
// (19 bytes); the four extra spaces align long names when any row has a short name.
std::string header_of(const OptionSpec& row, bool short_column) {
    std::string header = "    ";
    if (!row.short_name.empty())
        header += "-" + row.short_name + (row.long_name.empty() ? " " : ", ");
    else if (short_column)
        header += "    ";
    if (!row.long_name.empty())
        header += "--" + row.long_name + " ";
    if (row.option_kind != OptionKind::flag)
        header += row.hint;
    return header;
}

// The character at column must not be a space, which tells continuation lines apart from a
// following row's header, which starts with four spaces.
bool is_continuation(std::string_view line) {
    return line.size() > column && line.substr(0, column) == std::string(column, ' ') &&
           line[column] != ' ';
}

// The display lines of one rendered row must hold exactly the description's words,
// each source line starting a display line, each other break forced by the width.
void check_description(const OptionSpec& row, const std::vector<std::string_view>& display) {
    const std::vector<Word> words = words_of_description(row.description);
    std::size_t next = 0;
    // The first word always has starts_line set, so the 0 here never enters a fit check.
    std::size_t previous_width = 0;
    for (const std::string_view line : display) {
        fuzz::check(!line.empty() && line.front() != ' ' && line.back() != ' ',
                    "display lines are trimmed");
        fuzz::check(line.size() <= width || line.find(' ') == std::string_view::npos,
                    "only a single word passes the width");
        // Display lines use single spaces; a double space would yield an empty part, which matches
        // no word.
        const std::vector<std::string> parts = fuzz::split(line, ' ');
        for (std::size_t i = 0; i < parts.size(); ++i) {
            fuzz::check(next < words.size() && words[next].text == parts[i],
                        "display lines hold the description's words in order");
            // A continuing word may open a line only if adding it would overflow: after a 50-byte
            // line, a 4-byte word gives 55 > 54, but a 3-byte word gives 54 and would have fit.
            if (i == 0 && !words[next].starts_line)
                fuzz::check(previous_width + 1 + parts[i].size() > width,
                            "a line breaks only when the next word does not fit");
            if (i != 0)
                fuzz::check(!words[next].starts_line, "a source line starts a display line");
            ++next;
        }
        previous_width = line.size();
    }
    fuzz::check(next == words.size(), "every word is shown");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Rows are separated by NUL bytes; the first chunk is the brief and each later one is a row.
    const std::vector<std::string> chunks = fuzz::split(fuzz::as_text(data, size), '\0');
    std::string brief = chunks[0];
    // Newlines become spaces so the brief stays on the single line that the frame expects.
    for (char& c : brief) {
        if (c == '\n')
            c = ' ';
    }
    std::vector<OptionSpec> rows;
    bool short_column = false;
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        rows.push_back(make_row(chunks[i]));
        // One short name anywhere makes every header reserve the short slot, just as header_of
        // does when short_column is true.
        short_column = short_column || !rows.back().short_name.empty();
    }
    const runner::OptionTable table(rows);
    const std::string help = runner::format_usage(brief, table);

    const std::string frame = brief + "\n\nOptions:\n";
    fuzz::check(help.starts_with(frame) && help.ends_with("\n"), "the frame around the rows");
    const std::vector<std::string_view> lines = [&] {
        std::vector<std::string_view> all;
        std::string_view body(help);
        // This drops the frame and the final newline; an empty remainder still yields one empty
        // line.
        body = body.substr(frame.size(), body.size() - frame.size() - 1);
        std::size_t start = 0;
        while (true) {
            const std::size_t end = body.find('\n', start);
            all.push_back(body.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                return all;
            start = end + 1;
        }
    }();

    std::size_t at = 0;
    for (const OptionSpec& row : rows) {
        const std::string header = header_of(row, short_column);
        std::vector<std::string_view> display;
        fuzz::check(at < lines.size() && lines[at].starts_with(header), "each row has its header");
        std::string_view first = lines[at++];
        // A header of column width or more stands on its own line, and its description starts on
        // the next line; a shorter header is padded to the column.
        if (header.size() >= column) {
            fuzz::check(first == header && at < lines.size(), "a long header stands alone");
            first = lines[at++];
            fuzz::check(first.starts_with(std::string(column, ' ')), "descriptions are indented");
        } else {
            fuzz::check(
                first.size() >= column && first.substr(header.size(), column - header.size()) ==
                                              std::string(column - header.size(), ' '),
                "a short header is padded to the column");
        }
        // A first line exactly column wide holds only header and padding, so it adds no display
        // line.
        if (first.size() > column)
            display.push_back(first.substr(column));
        while (at < lines.size() && is_continuation(lines[at]))
            display.push_back(lines[at++].substr(column));
        check_description(row, display);
    }
    // With no rows, format_usage's output after the frame is checked to split into one empty line,
    // and that is the only case where lines may remain.
    fuzz::check(at == lines.size() || (rows.empty() && lines.size() == 1 && lines[0].empty()),
                "nothing follows the last row");
    return 0;
}
