#include <runner/cli/help_text.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <runner/base/settings.hpp>

namespace runner {
namespace {

// The golden text names the settings with the dashboard executable's prefix; the
// help text follows whatever prefix the program chose.
class HelpText : public ::testing::Test {
  protected:
    void SetUp() override { set_settings_prefix("DASHBOARD_TEST_"); }
    void TearDown() override { set_settings_prefix(default_settings_prefix); }
};

// The whole help text for the program name "prog", byte for byte; the black-box
// tests compare the executable's --help with the same file.
std::string golden_help() {
    std::ifstream file(CLI_TEST_DATA "/help.golden", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(HelpText, IsTheWholeTextByteForByte) {
    const std::string expected = golden_help();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(help_text("prog"), expected);
}

TEST_F(HelpText, UsageLineRepeatsTheProgramNameExactly) {
    const std::string expected = golden_help();
    const std::string rest = expected.substr(expected.find('\n'));
    for (const std::string name :
         {"...", "", "/opt/my tests/dashboard_layout_tests \xc3\xbc", "C:\\bin\\t.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(help_text(name), "Usage: " + name + " [OPTIONS] [FILTERS...]" + rest);
    }
}

TEST_F(HelpText, SettingNamesFollowThePrefix) {
    set_settings_prefix("X_");
    const std::string text = help_text("prog");
    EXPECT_NE(text.find("`X_TIME_UNIT`, `X_TIME_INTEGRATION` and\n"), std::string::npos);
    EXPECT_NE(text.find("\nX_NO_CAPTURE environment variable"), std::string::npos);
    EXPECT_EQ(text.find("DASHBOARD_TEST_"), std::string::npos);
}

}  // namespace
}  // namespace runner
