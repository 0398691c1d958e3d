/*
 * Validates an option table once, at construction, aborting on the first malformed row, and tells
 * which name identifies a row. Rows are checked in order, so the reported number is the first bad
 * row, counted from one.
 */
#include <runner/options/option_table.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <runner/options/option_chars.hpp>

namespace runner {
namespace {

// A malformed row is a fault in the program's own table, never in its input.
[[noreturn]] void reject_row(std::size_t row, const char* what, const std::string& name) {
    std::fprintf(stderr, "invalid option table: row %zu: %s \"%s\"\n", row + 1, what, name.c_str());
    std::fflush(stderr);
    std::abort();
}

void check_row(std::size_t index, const OptionSpec& row) {
    if (row.short_name.empty() && row.long_name.empty())
        reject_row(index, "a row needs a short or a long name, both are empty", "");
    if (!row.short_name.empty() && option_char_length(row.short_name, 0) != row.short_name.size())
        reject_row(index, "short name longer than one character", row.short_name);
    // A long name whose first character spans the whole name is one character, for example a lone
    // two-byte UTF-8 letter.
    if (!row.long_name.empty() && option_char_length(row.long_name, 0) == row.long_name.size())
        reject_row(index, "long name of one character", row.long_name);
}

}  // namespace

OptionTable::OptionTable(std::vector<OptionSpec> rows) : rows_(std::move(rows)) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        check_row(i, rows_[i]);
}

// The scanner matches this name first and uses it to name a row in repetition failures.
const std::string& OptionTable::canonical_name(std::size_t row) const {
    const OptionSpec& spec = rows_[row];
    return spec.long_name.empty() ? spec.short_name : spec.long_name;
}

}  // namespace runner
