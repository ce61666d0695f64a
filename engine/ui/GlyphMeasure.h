#pragma once
// How wide a code point is and how tall a line is at a font size, so that text is laid out in
// the UI layer the same way whoever draws it. The headless measure is a fixed rule; the desktop
// front end installs one that asks its font (UISystem::glyphMeasure).
#include <memory>

namespace Engine {

struct GlyphMeasure {
    virtual ~GlyphMeasure() = default;
    // Canvas units at `fontSize` canvas units; 0 for code points that take no room.
    virtual float Advance(char32_t codePoint, int fontSize) const = 0;
    // Baseline to baseline, canvas units.
    virtual float LineHeight(int fontSize) const = 0;
};

// Full width (the font size) for CJK, kana, full-width forms and other wide code points, half
// for everything else; lines 1.2 font sizes apart. Only an approximation of a real font, but
// exactly repeatable, so headless layout and its tests do not depend on a font file.
struct FixedGlyphMeasure : GlyphMeasure {
    float Advance(char32_t codePoint, int fontSize) const override;
    float LineHeight(int fontSize) const override { return static_cast<float>(fontSize) * 1.2f; }

    static bool IsWide(char32_t codePoint);
};

}  // namespace Engine
