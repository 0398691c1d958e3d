// Scanning an argument list against an option table.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <runner/options/option_table.hpp>

namespace runner {

// The options that occurred, by table row, and the free arguments.
class ParsedArguments {
  public:
    explicit ParsedArguments(std::size_t rows) : occurrences_(rows) {}

    bool occurred(std::size_t row) const { return !occurrences_[row].empty(); }
    // Absent when the row did not occur; empty text for a flag's occurrence.
    std::optional<std::string> first_value(std::size_t row) const;
    const std::vector<std::string>& values(std::size_t row) const { return occurrences_[row]; }
    const std::vector<std::string>& free_arguments() const { return free_; }

    void add_occurrence(std::size_t row, std::string value) {
        occurrences_[row].push_back(std::move(value));
    }
    void add_free_argument(std::string arg) { free_.push_back(std::move(arg)); }

  private:
    std::vector<std::vector<std::string>> occurrences_;
    std::vector<std::string> free_;
};

struct ScanFailure {
    enum class Kind : unsigned char {
        MissingValue,
        UnrecognizedOption,
        RepeatedOption,
        UnexpectedValue
    };
    Kind kind;
    std::string name;  // as typed, without dashes; the canonical name for RepeatedOption

    std::string message() const;
    bool operator==(const ScanFailure&) const = default;
};

// The program name must already be removed from args.
std::variant<ParsedArguments, ScanFailure> scan_arguments(const OptionTable& table,
                                                          std::span<const std::string> args);

}  // namespace runner
