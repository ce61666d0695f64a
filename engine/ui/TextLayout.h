#pragma once
// Lines of a text label inside its rectangle: explicit breaks at "\n", wrapping at the
// rectangle's width, Japanese line-breaking rules, and the block aligned in the rectangle.
//
// Wrapping: a line takes code points while they fit. It may break between two wide (CJK) code
// points, after a space, or beside a wide code point; a Latin word is kept whole unless it alone
// is longer than the line, and then it is cut where it overflows. No line starts with a closing
// bracket, a small kana, the long-vowel mark, an iteration mark or a comma or full stop of
// either script (、。」）ー ぁ っ ゃ . , ! ? and their kin), and none ends with an opening
// bracket (「（ ( and their kin): the break moves back until both hold; when no break in the
// line would, the line is cut where it overflowed. Spaces at a wrap are dropped and take no room.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/GlyphMeasure.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

struct TextSettings {
    int fontSize = 14;          // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    Vector2 size;               // the rectangle, canvas units
    bool wrap = true;           // false: lines break at "\n" only and may run out of the rectangle
    float lineSpacing = 1;      // times the font's line height
    bool operator==(const TextSettings&) const = default;
};

struct TextLine {
    std::u32string text;  // what the line shows
    size_t begin = 0;     // code point index in the source of the line's first code point
    size_t end = 0;       // one past its last shown code point (dropped spaces and "\n" excluded)
    float width = 0;      // canvas units
    float x = 0;          // canvas units from the rectangle's left edge
    float top = 0;        // canvas units down from the rectangle's top edge to the line's top
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;  // canvas units between line tops

    static TextLayout Lay(std::u32string_view text, const TextSettings& settings, const GlyphMeasure& measure);

    // Where a caret before source code point `index` stands: canvas units from the rectangle's
    // top-left (x right, y down to the line's top). Past the end: after the last code point.
    Vector2 CaretOffset(size_t index, const GlyphMeasure& measure, int fontSize) const;

    static bool IsNoLineStart(char32_t c);
    static bool IsNoLineEnd(char32_t c);
};

}  // namespace Engine
