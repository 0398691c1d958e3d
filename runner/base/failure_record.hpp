// A failure that a case recorded, as data: where it happened, what was checked and
// with which values, beside the text its report printed. Reports, records a program
// adds and a case's own process all carry these, so that no tool has to read them
// back out of the case's printed output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace runner {

struct FailureRecord {
    enum class Kind : std::uint8_t {
        check,       // a CHECK... that failed: the case went on and fails at its end
        require,     // a REQUIRE... that failed: its thread's work ended there
        panic,       // runner::panic, or a failure text that a body returned
        exception,   // an exception that no assertion raised ended the body
        skip,        // the case skipped itself (RUNNER_SKIP): not a failure of it
        no_abort,    // a case that had to abort ended without one
        crash,       // the case's thread or process ended by a fault (a signal, an exception code)
        exit,        // the case's process ended before the case did
        time_limit,  // the case ran past its time limit
    };

    Kind kind = Kind::panic;
    std::string file;  // empty when the failure has no place in the source
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string expression;  // the checked expression as written, when there is one
    // The operands as the failure printed them; empty when nothing was compared.
    std::string left;
    std::string right;
    std::string tolerance;          // REQUIRE_NEAR's
    std::string difference;         // REQUIRE_NEAR's
    std::string message;            // the user's own message, or a skip's reason
    std::vector<std::string> info;  // the RUNNER_INFO lines in scope, outermost first
    std::string thread;             // the name of the thread it happened on
    std::string text;               // the failure's text exactly as its report printed it

    bool operator==(const FailureRecord&) const = default;
};

// The failures of one case in the order they happened. A case that fails a million
// times keeps the first `limit` in full and counts the rest; a case that records
// none allocates nothing.
struct FailureRecords {
    static constexpr std::size_t limit = 100;

    std::vector<FailureRecord> kept;
    std::uint64_t dropped = 0;  // recorded after the first `limit`

    void add(FailureRecord record) {
        if (kept.size() < limit)
            kept.push_back(std::move(record));
        else
            ++dropped;
    }
    bool empty() const { return kept.empty() && dropped == 0; }
    std::uint64_t total() const { return kept.size() + dropped; }
    bool operator==(const FailureRecords&) const = default;
};

}  // namespace runner
