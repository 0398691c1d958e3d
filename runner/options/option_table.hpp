// A table of command-line options: what the scanner accepts and the help block shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace runner {

enum class OptionKind : unsigned char { flag, single, multiple };

struct OptionSpec {
    std::string short_name;  // empty or exactly one character
    std::string long_name;   // empty or at least two characters
    std::string hint;        // the value placeholder; empty for flags
    std::string description;
    OptionKind option_kind = OptionKind::flag;
};

// An ordered list of rows. A row with a short name longer than one character or a
// long name of one character is a programming error and stops the program.
class OptionTable {
  public:
    explicit OptionTable(std::vector<OptionSpec> rows);

    const std::vector<OptionSpec>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    // The long name when there is one, otherwise the short name.
    const std::string& canonical_name(std::size_t row) const;

  private:
    std::vector<OptionSpec> rows_;
};

}  // namespace runner
