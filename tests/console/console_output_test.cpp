/*
 * Checks ConsoleOutput and the colour decision. With colour on, a coloured write reaches the
 * RecordingSink as one write that holds the colour escape, the text and the reset. With colour
 * off, the same call writes only the bare text, one sink write per call. A RecordingSink built
 * with 0 fails its writes with StorageFull, and that failure comes back as the returned IoStatus.
 * color_rule is checked against a table of its five inputs, and use_color_for_run is checked
 * against a descriptor that is no terminal.
 */
#include <runner/console/console_output.hpp>

#include <gtest/gtest.h>

#include <runner/console/color_rule.hpp>
#include "console_fixture.hpp"

namespace runner {
namespace {

using testing::RecordingSink;

TEST(ConsoleOutput, ColouredTextIsOneWriteWithItsColourAndReset) {
    const struct {
        Color color;
        const char* bytes;
    } cases[] = {
        {Color::green, "\x1b[32mok\x1b[0m"},
        {Color::red, "\x1b[31mok\x1b[0m"},
        {Color::yellow, "\x1b[33mok\x1b[0m"},
        {Color::cyan, "\x1b[36mok\x1b[0m"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ConsoleOutput out(sink, true);
        ASSERT_TRUE(out.write_colored("ok", c.color));
        // Escape, text and reset must arrive as a single sink write, so splitting them into
        // separate writes would fail here.
        ASSERT_EQ(sink.writes().size(), 1u);
        EXPECT_EQ(sink.writes()[0], c.bytes);
    }
}

TEST(ConsoleOutput, WithoutColourColouredTextIsPlain) {
    RecordingSink sink;
    ConsoleOutput out(sink, false);
    ASSERT_TRUE(out.write_colored("FAILED", Color::red));
    ASSERT_TRUE(out.write_plain(" rest"));
    EXPECT_EQ(sink.writes(), (std::vector<std::string>{"FAILED", " rest"}));
}

TEST(ConsoleOutput, ReturnsTheSinkError) {
    RecordingSink sink(0);
    ConsoleOutput out(sink, true);
    const IoStatus colored = out.write_colored("ok", Color::green);
    ASSERT_FALSE(colored);
    EXPECT_EQ(colored.error().kind(), ErrorKind::StorageFull);
    // A later plain write also reports failure, so the sink error is not hidden after the first
    // one.
    EXPECT_FALSE(out.write_plain("x"));
}

TEST(ColorRule, ChoiceTerminalCaptureDumbTerminalAndNoColor) {
    const struct {
        ColorChoice choice;
        bool no_capture;
        bool is_terminal;
        const char* term;
        bool no_color;
        bool color;
    } cases[] = {
        {ColorChoice::always, false, false, "xterm", false, true},  // redirected: still coloured
        {ColorChoice::always, true, false, "", false, true},
        {ColorChoice::always, false, true, "dumb", false, false},
        {ColorChoice::always, false, true, "xterm", true, true},  // NO_COLOR rules only auto
        {ColorChoice::never, false, true, "xterm", false, false},
        {ColorChoice::auto_, false, true, "xterm-256color", false, true},
        {ColorChoice::auto_, false, true, "", false, true},
        {ColorChoice::auto_, false, false, "xterm", false, false},
        {ColorChoice::auto_, true, true, "xterm", false, false},
        {ColorChoice::auto_, false, true, "dumb", false, false},
        {ColorChoice::auto_, false, true, "xterm", true, false},
    };
    for (const auto& c : cases) {
        // From the table: never is always off, and always is on except when TERM is dumb, even
        // when not a terminal or with no_color set. auto is on only on a terminal, with no_capture
        // false, TERM not dumb and no_color false. An empty TERM does not count as dumb.
        EXPECT_EQ(color_rule(c.choice, c.no_capture, c.is_terminal, c.term, c.no_color), c.color)
            << static_cast<int>(c.choice) << " no_capture=" << c.no_capture
            << " terminal=" << c.is_terminal << " TERM=" << c.term << " no_color=" << c.no_color;
    }
}

TEST(ColorRule, AutoIsOffForANonTerminalDescriptor) {
    // Descriptor -1 is no terminal whatever the test runs under.
    EXPECT_FALSE(use_color_for_run(ColorChoice::auto_, false, -1));
    // never gives the same answer for this descriptor.
    EXPECT_FALSE(use_color_for_run(ColorChoice::never, false, -1));
}

}  // namespace
}  // namespace runner
