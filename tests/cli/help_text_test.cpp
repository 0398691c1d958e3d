#include <runner/cli/help_text.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace runner {
namespace {

// The whole help text for the program name "prog", byte for byte; the black-box
// tests compare the executable's --help with the same file.
std::string golden_help() {
    std::ifstream file(CLI_TEST_DATA "/help.golden", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HelpText, IsTheWholeTextByteForByte) {
    const std::string expected = golden_help();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(help_text("prog"), expected);
}

TEST(HelpText, UsageLineRepeatsTheProgramNameExactly) {
    const std::string expected = golden_help();
    const std::string rest = expected.substr(expected.find('\n'));
    for (const std::string name :
         {"...", "", "/opt/my tests/dashboard_layout_tests \xc3\xbc", "C:\\bin\\t.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(help_text(name), "Usage: " + name + " [OPTIONS] [FILTERS...]" + rest);
    }
}

}  // namespace
}  // namespace runner
