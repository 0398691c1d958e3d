// Runs parse_command_line against a controlled environment and in-memory streams.
#pragma once

#include <string>
#include <vector>

#include <runner/base/output_sink.hpp>
#include <runner/cli/command_line_context.hpp>
#include "cli/fake_environment.hpp"

namespace runner::testing {

struct Parsed {
    CommandLineOutcome outcome;
    std::string out;
    std::string err;
    std::vector<std::string> reads;
};

// args: the arguments after the program name "prog".
inline Parsed parse(const std::vector<std::string>& args, FakeEnvironment::Values env = {}) {
    std::vector<std::string> full{"prog"};
    full.insert(full.end(), args.begin(), args.end());
    FakeEnvironment environment(std::move(env));
    StringSink out;
    StringSink err;
    Parsed parsed;
    parsed.outcome = parse_command_line(full, CommandLineContext{environment.lookup(), out, err});
    parsed.out = out.text();
    parsed.err = err.text();
    parsed.reads = environment.reads();
    return parsed;
}

}  // namespace runner::testing
