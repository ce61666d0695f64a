#pragma once
// The desktop's glyph measure: advances and line heights from the game's font through SDL_ttf,
// so that the UI layer wraps and aligns text the way it is drawn. Measured once per code point
// at a reference size and scaled linearly to the size asked for (glyphs are drawn at the
// canvas's scale, so any one drawn size would be as wrong for the others).
// NOTE: needs TTF_Init for its whole life; the front end drops it before TTF_Quit.
#include <map>
#include <memory>
#include <string>

#include "engine/ui/GlyphMeasure.h"

struct _TTF_Font;

namespace Engine {

class FontMeasure : public GlyphMeasure {
public:
    // Null when the font does not open (the drawing has said so already).
    static std::shared_ptr<FontMeasure> Open(const std::string& path, int face);
    ~FontMeasure() override;
    FontMeasure(const FontMeasure&) = delete;
    FontMeasure& operator=(const FontMeasure&) = delete;

    float Advance(char32_t codePoint, int fontSize) const override;
    float LineHeight(int fontSize) const override;

private:
    FontMeasure() = default;
    static constexpr int kReferenceSize = 64;  // pixels
    _TTF_Font* font = nullptr;
    float lineSkip = kReferenceSize;  // at the reference size
    mutable std::map<char32_t, float> advances;  // at the reference size
};

}  // namespace Engine
