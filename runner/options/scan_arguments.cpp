/*
 * Scans command-line arguments against an option table in one pass. Each argument is treated as a
 * free argument, the "--" terminator, a long option or a cluster of short ones, and options are
 * recorded by table row in a ParsedArguments. The first failure stops the scan and is returned
 * instead of the result. Repetition of non-multiple options is checked only after every argument
 * has been read, so it is reported only when nothing earlier failed.
 */
#include <runner/options/scan_arguments.hpp>

#include <string_view>
#include <utility>

#include <runner/options/option_chars.hpp>

namespace runner {
namespace {

// Sentinel row index: the largest size_t, which is never a real row.
constexpr std::size_t no_row = static_cast<std::size_t>(-1);

// Canonical names first, then the short names that stand beside a long name.
std::size_t find_row(const OptionTable& table, std::string_view name) {
    // An empty name, as from "--=x", matches nothing.
    if (name.empty())
        return no_row;
    const std::vector<OptionSpec>& rows = table.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (table.canonical_name(i) == name)
            return i;
    }
    // A short name beside a long name is not canonical, so only this second pass finds it; row
    // "q"/"quiet" matches "q" here.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].long_name.empty() && rows[i].short_name == name)
            return i;
    }
    return no_row;
}

ScanFailure failure(ScanFailure::Kind kind, std::string_view name) {
    return ScanFailure{kind, std::string(name)};
}

class Scanner {
  public:
    Scanner(const OptionTable& table, std::span<const std::string> args)
        : table_(table), args_(args), parsed_(table.size()) {}

    std::variant<ParsedArguments, ScanFailure> run() {
        while (next_ < args_.size()) {
            const std::string& arg = args_[next_++];
            // A lone "-", an empty argument, or any text not starting with '-' is free.
            if (arg.size() < 2 || arg[0] != '-') {
                parsed_.add_free_argument(arg);
            } else if (arg == "--") {
                // After "--", every remaining argument is free, even one beginning with '-'.
                while (next_ < args_.size())
                    parsed_.add_free_argument(args_[next_++]);
            } else if (auto failed = arg[1] == '-' ? long_option(arg) : cluster(arg)) {
                return std::move(*failed);
            }
        }
        const std::vector<OptionSpec>& rows = table_.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Example: "-q -q" on a flag row leaves two values, so the failure carries the row's
            // canonical name "quiet".
            if (rows[i].option_kind != OptionKind::multiple && parsed_.values(i).size() > 1)
                return failure(ScanFailure::Kind::RepeatedOption, table_.canonical_name(i));
        }
        return std::move(parsed_);
    }

  private:
    // "--name" or "--name=value".
    std::optional<ScanFailure> long_option(std::string_view arg) {
        const std::string_view body = arg.substr(2);
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos)
            return option(body, std::nullopt);
        // Only the first '=' splits: "--name=a=b" gives the value "a=b", and "--name=" gives an
        // empty value that still counts as inline.
        return option(body.substr(0, equals), body.substr(equals + 1));
    }

    // "-abc": flags one character at a time, until a value-taking option takes the rest.
    std::optional<ScanFailure> cluster(std::string_view arg) {
        // Example: with flags a and b and a single option n, "-abnfoo" records a and b, then gives
        // n the value "foo"; "-abn" takes the next argument instead.
        std::size_t pos = 1;
        while (pos < arg.size()) {
            // A valid multibyte UTF-8 character is one name; a stray byte is a name of its own.
            const std::string_view name = arg.substr(pos, option_char_length(arg, pos));
            pos += name.size();
            const std::size_t row = find_row(table_, name);
            if (row == no_row)
                return failure(ScanFailure::Kind::UnrecognizedOption, name);
            if (table_.rows()[row].option_kind != OptionKind::flag) {
                if (pos < arg.size())
                    return option(name, arg.substr(pos));
                return option(name, std::nullopt);
            }
            record(row, {});
        }
        return std::nullopt;
    }

    std::optional<ScanFailure> option(std::string_view name,
                                      std::optional<std::string_view> inline_value) {
        const std::size_t row = find_row(table_, name);
        if (row == no_row)
            return failure(ScanFailure::Kind::UnrecognizedOption, name);
        // A flag rejects an inline value and never consumes the following argument.
        if (table_.rows()[row].option_kind == OptionKind::flag) {
            if (inline_value)
                return failure(ScanFailure::Kind::UnexpectedValue, name);
            record(row, {});
        } else if (inline_value) {
            record(row, *inline_value);
        } else if (next_ < args_.size()) {
            // The next argument is taken as the value even when it starts with '-', as in "--name
            // --other".
            record(row, args_[next_++]);
        } else {
            return failure(ScanFailure::Kind::MissingValue, name);
        }
        return std::nullopt;
    }

    // Two occurrences of a flag or single option already fail the repetition check,
    // so further ones are not kept: a long run of "-qqqq..." stays small.
    void record(std::size_t row, std::string_view value) {
        if (table_.rows()[row].option_kind == OptionKind::multiple ||
            parsed_.values(row).size() < 2)
            parsed_.add_occurrence(row, std::string(value));
    }

    const OptionTable& table_;
    std::span<const std::string> args_;
    std::size_t next_ = 0;
    ParsedArguments parsed_;
};

}  // namespace

std::optional<std::string> ParsedArguments::first_value(std::size_t row) const {
    if (occurrences_[row].empty())
        return std::nullopt;
    return occurrences_[row].front();
}

std::string ScanFailure::message() const {
    struct Pattern {
        std::string_view before;
        std::string_view after;
    };
    // Indexed by Kind.
    static constexpr Pattern patterns[] = {
        {"Argument to option '", "' missing"},
        {"Unrecognized option: '", "'"},
        {"Option '", "' given more than once"},
        {"Option '", "' does not take an argument"},
    };
    // Example: UnrecognizedOption with name "x" gives "Unrecognized option: 'x'"; the array order
    // must follow Kind's enumerators.
    const Pattern& pattern = patterns[static_cast<std::size_t>(kind)];
    std::string text;
    text.reserve(pattern.before.size() + name.size() + pattern.after.size());
    text.append(pattern.before).append(name).append(pattern.after);
    return text;
}

std::variant<ParsedArguments, ScanFailure> scan_arguments(const OptionTable& table,
                                                          std::span<const std::string> args) {
    // A fresh scanner per call, so no state carries over between scans.
    return Scanner(table, args).run();
}

}  // namespace runner
