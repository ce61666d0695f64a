#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace Engine {

namespace {

constexpr std::u32string_view kNoLineStart =
    U"、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～）］｝〕〉》」』】〙〗〟’”»"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ…‥"
    U"),.!?:;]}%";
constexpr std::u32string_view kNoLineEnd = U"（［｛〔〈《「『【〘〖〝‘“«([{";

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\x3000'; }

// Between a and b (b starting the next line), ignoring the line-breaking rules.
bool MayBreakBetween(char32_t a, char32_t b) {
    if (IsSpace(b)) return false;  // the space stays on the line it follows
    if (IsSpace(a)) return true;
    return FixedGlyphMeasure::IsWide(a) || FixedGlyphMeasure::IsWide(b);
}

void Wrap(std::u32string_view p, size_t offset, const TextSettings& s, const GlyphMeasure& m, TextLayout& out) {
    const float maxWidth = s.size.x;
    size_t start = 0;
    auto emit = [&](size_t from, size_t to) {
        size_t shownEnd = to;
        while (shownEnd > from && IsSpace(p[shownEnd - 1])) --shownEnd;  // trailing spaces take no room
        TextLine line;
        line.text = std::u32string(p.substr(from, shownEnd - from));
        line.begin = offset + from;
        line.end = offset + shownEnd;
        for (char32_t c : line.text) line.width += m.Advance(c, s.fontSize);
        out.lines.push_back(std::move(line));
    };
    if (p.empty()) {
        emit(0, 0);
        return;
    }
    while (start < p.size()) {
        float width = 0;
        size_t i = start;
        for (; i < p.size(); ++i) {
            const float advance = m.Advance(p[i], s.fontSize);
            // The first code point always goes on the line, so a too-narrow rectangle still ends.
            if (s.wrap && i > start && !IsSpace(p[i]) && width + advance > maxWidth + 1e-3f) break;
            width += advance;
        }
        if (i >= p.size()) {
            emit(start, p.size());
            break;
        }
        // p[i] does not fit: find the last break at or before it that the rules allow.
        size_t b = i;
        while (b > start + 1 && !(MayBreakBetween(p[b - 1], p[b]) && !TextLayout::IsNoLineStart(p[b]) &&
                                  !TextLayout::IsNoLineEnd(p[b - 1])))
            --b;
        if (b == start + 1 && !(MayBreakBetween(p[b - 1], p[b]) && !TextLayout::IsNoLineStart(p[b]) &&
                                !TextLayout::IsNoLineEnd(p[b - 1])))
            b = i;  // nothing in the line allows a break: cut where it overflowed
        emit(start, b);
        start = b;
        while (start < p.size() && IsSpace(p[start])) ++start;
    }
}

}  // namespace

bool TextLayout::IsNoLineStart(char32_t c) { return kNoLineStart.find(c) != std::u32string_view::npos; }
bool TextLayout::IsNoLineEnd(char32_t c) { return kNoLineEnd.find(c) != std::u32string_view::npos; }

TextLayout TextLayout::Lay(std::u32string_view text, const TextSettings& s, const GlyphMeasure& m) {
    TextLayout out;
    out.lineHeight = m.LineHeight(s.fontSize) * s.lineSpacing;
    size_t from = 0;
    while (true) {
        const size_t nl = text.find(U'\n', from);
        const size_t to = nl == std::u32string_view::npos ? text.size() : nl;
        Wrap(text.substr(from, to - from), from, s, m, out);
        if (nl == std::u32string_view::npos) break;
        from = nl + 1;
    }
    const float blockHeight = out.lineHeight * static_cast<float>(out.lines.size());
    const float top = (s.size.y - blockHeight) * VerticalFraction(s.alignment);
    for (size_t k = 0; k < out.lines.size(); ++k) {
        TextLine& line = out.lines[k];
        line.x = (s.size.x - line.width) * HorizontalFraction(s.alignment);
        line.top = top + out.lineHeight * static_cast<float>(k);
    }
    return out;
}

Vector2 TextLayout::CaretOffset(size_t index, const GlyphMeasure& m, int fontSize) const {
    if (lines.empty()) return {};
    // The last line that begins at or before the index: at a wrap the caret goes to the start of
    // the next line, not the end of the previous one.
    size_t k = 0;
    for (size_t j = 0; j < lines.size(); ++j)
        if (lines[j].begin <= index) k = j;
    const TextLine& line = lines[k];
    const size_t shown = std::min(index, line.end) - std::min(line.begin, std::min(index, line.end));
    float x = line.x;
    for (size_t j = 0; j < shown && j < line.text.size(); ++j) x += m.Advance(line.text[j], fontSize);
    return {x, line.top};
}

float FixedGlyphMeasure::Advance(char32_t c, int fontSize) const {
    if (c == U'\n' || c == U'\r') return 0;
    return static_cast<float>(fontSize) * (IsWide(c) ? 1.0f : 0.5f);
}

bool FixedGlyphMeasure::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0x303e) || (c >= 0x3040 && c <= 0x33ff) ||
           (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xa000 && c <= 0xa4cf) ||
           (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
           (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd) ||
           c == 0x2026 || c == 0x2025 || c == 0x203b;
}

}  // namespace Engine
