/*
 * Opens a font through SDL_ttf and answers glyph advances and line heights from it. Advance fills
 * a cache on first use, then rescales the stored width from the reference size.
 */
#include "engine/front/sdl/FontMeasure.h"

#include <SDL_ttf.h>

namespace Engine {

std::shared_ptr<FontMeasure> FontMeasure::Open(const std::string& path, int face) {
    if (path.empty()) return nullptr;
    std::shared_ptr<FontMeasure> m(new FontMeasure());
    m->font = TTF_OpenFontIndex(path.c_str(), kReferenceSize, face);
    if (!m->font) return nullptr;
    m->lineSkip = static_cast<float>(TTF_FontLineSkip(m->font));
    return m;
}

FontMeasure::~FontMeasure() {
    // After TTF_Quit the font is gone with the library; closing it then would crash.
    if (font && TTF_WasInit()) TTF_CloseFont(font);
}

float FontMeasure::Advance(char32_t c, int fontSize) const {
    if (c == U'\n' || c == U'\r') return 0;
    auto it = advances.find(c);
    // A code point SDL_ttf can't measure gets a guessed width, cached as well: a wide one counts
    // as 64, others as 32, so at font size 16 they advance 16 and 8.
    if (it == advances.end()) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        const float a = TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) == 0
                            ? static_cast<float>(advance)
                            : kReferenceSize * (FixedGlyphMeasure::IsWide(c) ? 1.0f : 0.5f);
        it = advances.emplace(c, a).first;
    }
    return it->second * static_cast<float>(fontSize) / kReferenceSize;
}

float FontMeasure::LineHeight(int fontSize) const { return lineSkip * static_cast<float>(fontSize) / kReferenceSize; }

}  // namespace Engine
