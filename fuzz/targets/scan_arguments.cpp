// Scans argument lists (NUL-separated; the first byte picks the runner's table or one
// with multi-byte and short-only names) and checks what the result says about the
// input: free arguments are input arguments in order; every value is the argument
// after an option that asks for one or the rest of an option argument; flags carry
// no value and only multiple rows repeat; rewriting the result as "--name=value ...
// -- free..." scans back to the same result; a failure names an option typed in the
// input, of the right kind, or a table row for a repetition.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <runner/options/scan_arguments.hpp>
#include "options/runner_shaped_table.hpp"
#include "support/fuzz_input.hpp"

namespace {

using runner::OptionKind;
using runner::OptionTable;
using runner::ParsedArguments;
using runner::ScanFailure;
using Args = std::vector<std::string>;

const OptionTable& other_table() {
    static const OptionTable table({
        {"\xc3\xa9", "", "", "", OptionKind::flag},
        {"\xe2\x82\xac", "euro", "X", "", OptionKind::single},
        {"x", "", "X", "", OptionKind::multiple},
        {"", "ab", "", "", OptionKind::flag},
        {"a", "alpha", "A", "", OptionKind::single},
        {"", "alphabet", "", "", OptionKind::multiple},
    });
    return table;
}

bool names_row(const OptionTable& table, const std::string& name, OptionKind* kind) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table.rows()[i];
        if (table.canonical_name(i) == name || (!row.long_name.empty() && row.short_name == name)) {
            *kind = row.option_kind;
            return true;
        }
    }
    return false;
}

bool names_value_row(const OptionTable& table, std::string_view name) {
    OptionKind kind = OptionKind::flag;
    return names_row(table, std::string(name), &kind) && kind != OptionKind::flag;
}

// "--name" or a cluster whose last character names a value-taking row.
bool asks_for_next_argument(const OptionTable& table, std::string_view arg) {
    if (arg.starts_with("--"))
        return arg.find('=') == std::string_view::npos && names_value_row(table, arg.substr(2));
    for (std::size_t length = 1; length <= 4 && length < arg.size(); ++length) {
        if (arg[0] == '-' && names_value_row(table, arg.substr(arg.size() - length)))
            return true;
    }
    return false;
}

// "--name=" or a cluster ending in a value-taking row's character; a cluster's
// inline value is never empty.
bool takes_inline_value(const OptionTable& table, std::string_view prefix, std::size_t value_size) {
    if (prefix.starts_with("--")) {
        const std::size_t equals = prefix.find('=');
        return equals == prefix.size() - 1 && names_value_row(table, prefix.substr(2, equals - 2));
    }
    return value_size > 0 && asks_for_next_argument(table, prefix);
}

// A value is the argument after one that asks for it, or the rest of an option argument.
bool has_provenance(const OptionTable& table, const Args& args, const std::string& value) {
    for (std::size_t j = 0; j < args.size(); ++j) {
        const std::string_view arg = args[j];
        if (j > 0 && arg == value && asks_for_next_argument(table, args[j - 1]))
            return true;
        if (arg.size() > value.size() && arg.ends_with(value) &&
            takes_inline_value(table, arg.substr(0, arg.size() - value.size()), value.size()))
            return true;
    }
    return false;
}

bool is_subsequence(const Args& part, const Args& whole) {
    auto it = whole.begin();
    for (const std::string& item : part) {
        it = std::find(it, whole.end(), item);
        if (it == whole.end())
            return false;
        ++it;
    }
    return true;
}

// Every row's occurrences as "--name" or "--name=value", then "--" and the free arguments.
Args rewrite(const OptionTable& table, const ParsedArguments& parsed) {
    Args args;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (const std::string& value : parsed.values(row)) {
            std::string option = "--" + table.canonical_name(row);
            if (table.rows()[row].option_kind != OptionKind::flag)
                option += "=" + value;
            args.push_back(std::move(option));
        }
    }
    args.emplace_back("--");
    args.insert(args.end(), parsed.free_arguments().begin(), parsed.free_arguments().end());
    return args;
}

void check_accepted(const OptionTable& table, const Args& args, const ParsedArguments& parsed) {
    fuzz::check(is_subsequence(parsed.free_arguments(), args),
                "free arguments are input arguments, in order");
    for (std::size_t row = 0; row < table.size(); ++row) {
        const auto& values = parsed.values(row);
        const OptionKind kind = table.rows()[row].option_kind;
        fuzz::check(kind == OptionKind::multiple || values.size() <= 1,
                    "only multiple rows occur more than once");
        fuzz::check(parsed.occurred(row) == !values.empty(), "occurred means it has values");
        for (const std::string& value : values) {
            fuzz::check(kind != OptionKind::flag || value.empty(), "flags carry no value");
            if (kind != OptionKind::flag)
                fuzz::check(has_provenance(table, args, value), "values come from the arguments");
        }
    }
    const Args again = rewrite(table, parsed);
    const auto rescanned = runner::scan_arguments(table, again);
    fuzz::check(std::holds_alternative<ParsedArguments>(rescanned), "the rewrite is accepted");
    const auto& same = std::get<ParsedArguments>(rescanned);
    fuzz::check(same.free_arguments() == parsed.free_arguments(), "rewrite keeps free arguments");
    for (std::size_t row = 0; row < table.size(); ++row)
        fuzz::check(same.values(row) == parsed.values(row), "rewrite keeps occurrences");
}

void check_refused(const OptionTable& table, const Args& args, const ScanFailure& failure) {
    const std::string message = failure.message();
    fuzz::check(message.find("'" + failure.name + "'") != std::string::npos,
                "the message quotes the name");
    OptionKind kind = OptionKind::flag;
    const bool known = names_row(table, failure.name, &kind);
    if (failure.kind == ScanFailure::Kind::RepeatedOption) {
        fuzz::check(known && kind != OptionKind::multiple, "a repeated option is a flag or single");
        bool canonical = false;
        for (std::size_t row = 0; row < table.size(); ++row)
            canonical = canonical || table.canonical_name(row) == failure.name;
        fuzz::check(canonical, "a repeated option is named canonically");
        return;
    }
    const bool typed = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
        return arg.size() >= 2 && arg[0] == '-' && arg.find(failure.name, 1) != std::string::npos;
    });
    fuzz::check(typed, "the name comes from an option argument");
    const bool nameless_long = std::any_of(
        args.begin(), args.end(), [](const std::string& arg) { return arg.starts_with("--="); });
    fuzz::check(!failure.name.empty() || nameless_long, "the name is empty only for \"--=\"");
    switch (failure.kind) {
        case ScanFailure::Kind::UnrecognizedOption:
            fuzz::check(!known, "an unrecognized name names no row");
            break;
        case ScanFailure::Kind::UnexpectedValue:
            fuzz::check(known && kind == OptionKind::flag, "only flags refuse values");
            break;
        case ScanFailure::Kind::MissingValue:
            fuzz::check(known && kind != OptionKind::flag, "only value options miss values");
            fuzz::check(args.back().find(failure.name) != std::string::npos,
                        "a value goes missing at the last argument");
            break;
        case ScanFailure::Kind::RepeatedOption:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const OptionTable& table =
        (data[0] & 1) != 0 ? other_table() : runner::testing::runner_shaped_table();
    const Args args = size == 1 ? Args{} : fuzz::split(fuzz::as_text(data + 1, size - 1), '\0');
    const auto result = runner::scan_arguments(table, args);
    if (const auto* parsed = std::get_if<ParsedArguments>(&result))
        check_accepted(table, args, *parsed);
    else
        check_refused(table, args, std::get<ScanFailure>(result));
    return 0;
}
