// Text layout as both the headless build and the desktop drawing use it: wrapping at the
// rectangle's width, explicit line breaks, Japanese line-breaking rules and alignment. Guards
// against a line starting with 。 or a small kana, ending with 「, Latin words cut in half,
// and lines placed off the alignment.
#include <gtest/gtest.h>

#include "engine/ui/TextLayout.h"
#include "engine/core/Utf8.h"

using namespace Engine;

namespace {

std::vector<std::string> Lines(const std::string& text, float width, bool wrap = true) {
    TextSettings s;
    s.fontSize = 10;  // fixed measure: 10 per wide code point, 5 per other
    s.size = {width, 100};
    s.wrap = wrap;
    std::vector<std::string> out;
    for (const TextLine& l : TextLayout::Lay(Utf8::Decode(text), s, FixedGlyphMeasure{}).lines)
        out.push_back(Utf8::Encode(l.text));
    return out;
}

using L = std::vector<std::string>;

}  // namespace

TEST(TextLayout, WrapsBreaksAndKeepsTheJapaneseLineBreakingRules) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        L lines;
    };
    const Case cases[] = {
        {"fits on one line", "あいう", 30, {"あいう"}},
        {"wraps between kana", "あいうえお", 30, {"あいう", "えお"}},
        {"explicit breaks", "あ\nい\n\nう", 100, {"あ", "い", "", "う"}},
        {"a break and a wrap", "ガチャ\n×3", 100, {"ガチャ", "×3"}},
        {"。 does not start a line", "あいう。え", 30, {"あい", "う。え"}},
        {"、 does not start a line", "あいう、え", 30, {"あい", "う、え"}},
        {"」 does not start a line", "「あい」です", 30, {"「あ", "い」で", "す"}},
        {"small kana do not start a line", "あいちょっと", 30, {"あい", "ちょっ", "と"}},
        {"the long vowel mark does not start a line", "ガチャー", 30, {"ガ", "チャー"}},
        {"「 does not end a line", "あい「う」", 30, {"あい", "「う」"}},
        {"（ does not end a line", "あい（う）", 30, {"あい", "（う）"}},
        {"no break allowed anywhere: cut where it overflows", "。。。。", 20, {"。。", "。。"}},
        {"Latin words stay whole", "tap the ground", 40, {"tap the", "ground"}},
        {"a word longer than the line is cut", "abcdefghij", 20, {"abcd", "efgh", "ij"}},
        {"Latin beside kana breaks at the kana", "abcあいう", 30, {"abcあ", "いう"}},
        {"spaces at a wrap are dropped", "ab  cd", 10, {"ab", "cd"}},
        {"no wrapping: breaks only at \\n", "あいうえお\nか", 20, {"あいうえお", "か"}},
        {"the dialog's message", "ひょうじできる広こくがありません。\nしばらく", 80,
         {"ひょうじできる広", "こくがありませ", "ん。", "しばらく"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.text, c.width, std::string(c.name) != "no wrapping: breaks only at \\n"), c.lines);
    }
}

TEST(TextLayout, AlignsTheBlockAndItsLinesInTheRectangle) {
    struct Case {
        TextAnchor alignment;
        float x0, x1;  // the two lines' left edges
        float top;     // the block's top
    };
    // Lines "あいう" (30) and "え" (10) in 40 x 60, line height 12: a block of 24.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0, 0},
        {TextAnchor::UpperCenter, 5, 15, 0},
        {TextAnchor::MiddleRight, 10, 30, 18},
        {TextAnchor::LowerCenter, 5, 15, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        TextSettings s;
        s.fontSize = 10;
        s.size = {40, 60};
        s.alignment = c.alignment;
        const TextLayout t = TextLayout::Lay(U"あいう\nえ", s, FixedGlyphMeasure{});
        ASSERT_EQ(t.lines.size(), 2u);
        EXPECT_FLOAT_EQ(t.lines[0].x, c.x0);
        EXPECT_FLOAT_EQ(t.lines[1].x, c.x1);
        EXPECT_FLOAT_EQ(t.lines[0].top, c.top);
        EXPECT_FLOAT_EQ(t.lines[1].top, c.top + 12);
    }
}

// The caret before a code point: at a wrap it starts the next line; past the end it follows
// the last code point.
TEST(TextLayout, PlacesTheCaretByCodePoint) {
    TextSettings s;
    s.fontSize = 10;
    s.size = {30, 100};
    const TextLayout t = TextLayout::Lay(U"あいうえお", s, FixedGlyphMeasure{});
    const FixedGlyphMeasure m;
    EXPECT_EQ(t.CaretOffset(0, m, 10), (Vector2{0, 0}));
    EXPECT_EQ(t.CaretOffset(2, m, 10), (Vector2{20, 0}));
    EXPECT_EQ(t.CaretOffset(3, m, 10), (Vector2{0, 12}));
    EXPECT_EQ(t.CaretOffset(9, m, 10), (Vector2{20, 12}));
}

TEST(Utf8, DecodesMalformedBytesOneAtATime) {
    EXPECT_EQ(Utf8::Decode("a\xE3\x81"), (std::u32string{U'a', U'\xfffd', U'\xfffd'}));
    EXPECT_EQ(Utf8::Decode("\xC0\xAF"), (std::u32string{U'\xfffd', U'\xfffd'}));  // overlong
    EXPECT_EQ(Utf8::Encode(Utf8::Decode("ミナト\xF0\x9F\x98\x80")), "ミナト\xF0\x9F\x98\x80");
}
