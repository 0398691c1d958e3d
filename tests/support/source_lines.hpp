// The lines of a project source file, for tests that check where a case's name stands.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace runner::testing {

// The lines of the file at a path relative to the project root (PROJECT_ROOT, which
// the test's build defines).
inline std::vector<std::string> source_lines(const std::string& relative) {
    std::ifstream in(std::string(PROJECT_ROOT) + "/" + relative);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace runner::testing
