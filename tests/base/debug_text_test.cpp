#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <runner/base/debug_text.hpp>

namespace runner {
namespace {

struct Rendering {
    std::string_view text;
    std::string_view debug;
};

TEST(DebugText, EscapesWhatDoesNotShowAndKeepsTheRest) {
    using namespace std::string_view_literals;
    // The sv literal keeps the embedded zero byte, which a plain string literal converted to
    // string_view would cut off.
    const Rendering cases[] = {
        {"", R"("")"},
        {"plain words", R"("plain words")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir)", R"("C:\\dir")"},
        {"it's", R"("it's")"},  // a single quote stays as it is
        {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
        {"nul\0end"sv, R"("nul\0end")"},
        {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
        {"\xc2\x85", R"("\u{85}")"},                            // C1 control
        {"\xc2\xa0", R"("\u{a0}")"},                            // no-break space
        {"\xe2\x80\x8b", R"("\u{200b}")"},                      // zero-width space
        {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},  // line and paragraph separators
        {"\xef\xbb\xbf", R"("\u{feff}")"},                      // byte-order mark
        {"e\xcc\x81", R"("e\u{301}")"},                         // combining acute accent
        {"\xee\x80\x80", R"("\u{e000}")"},                      // private use
        {"\xf4\x8f\xbf\xbf", R"("\u{10ffff}")"},                // unassigned
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\""},
        {"bad\xff", R"("bad\xff")"},
        {"\xe2\x82", R"("\xe2\x82")"},          // truncated sequence
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // encoded surrogate
        {"\xc0\xafok", R"("\xc0\xafok")"},      // overlong form
    };
    // On a mismatch, the input's bytes are printed as well, since the inputs may not show on their
    // own.
    for (const auto& [text, debug] : cases)
        EXPECT_EQ(debug_text(text), debug)
            << "text bytes: " << testing::PrintToString(std::string(text));
}

}  // namespace
}  // namespace runner
