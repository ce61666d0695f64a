/*
 * Draws text with SDL_ttf and keeps each result as a GL texture. Get answers from the map when it
 * can; otherwise FontFor supplies a font, opened on first need, and the drawn surface is
 * converted, uploaded and stored. Each Get stamps the label with the frame number, which Evict
 * compares to decide what to delete. The cache owns its textures and fonts, so it must be
 * destroyed while the GL context and SDL_ttf are still up.
 */
#include "engine/front/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace Engine {

// No path: the font finder has logged that there is none, so this stays quiet.
TextCache::TextCache(std::string path, int faceIndex, std::string bold, int boldIndex)
    : fontPath(std::move(path)), face(faceIndex), boldPath(std::move(bold)), boldFace(boldIndex), failed(fontPath.empty()) {}

TextCache::~TextCache() {
    for (auto& [key, label] : labels) glDeleteTextures(1, &label.texture);
    if (boldFont && boldFont != font) TTF_CloseFont(boldFont);
    if (font) TTF_CloseFont(font);
}

// The regular face is opened first even for bold text, so without it there are no bold labels
// either. The size passed here matters only for opening; Get sets the real one for each label.
_TTF_Font* TextCache::FontFor(bool bold, int pixelSize) {
    if (!font) {
        font = TTF_OpenFontIndex(fontPath.c_str(), pixelSize, face);
        if (!font) {
            // Makes Get return early from now on, so the error is logged once.
            failed = true;
            Log::Error("no text will be drawn: cannot open the font " + fontPath + ": " + TTF_GetError());
            return nullptr;
        }
    }
    if (!bold) {
        // The same font object also serves emboldened labels, so the style left by the last one
        // has to be cleared.
        TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        return font;
    }
    if (!boldFont && !boldPath.empty()) {
        boldFont = TTF_OpenFontIndex(boldPath.c_str(), pixelSize, boldFace);
        if (!boldFont) Log::Warning("headings emboldened: cannot open the bold font " + boldPath + ": " + TTF_GetError());
        boldPath.clear();  // tried once
    }
    if (boldFont) return boldFont;
    TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    return font;
}

// The pointer returned stays valid through later calls, since a map does not move its entries; it
// ends when Evict removes the label.
const TextCache::Label* TextCache::Get(const std::string& text, int pixelSize, long frame, bool bold) {
    if (text.empty() || pixelSize < 1 || failed) return nullptr;
    auto key = std::make_tuple(text, pixelSize, bold);
    if (auto it = labels.find(key); it != labels.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    _TTF_Font* drawing = FontFor(bold, pixelSize);
    if (!drawing) return nullptr;
    // One font object resized per label: opening a CJK collection costs far more than a resize.
    TTF_SetFontSize(drawing, pixelSize);
    // Wrap length 0 breaks lines at '\n' only.
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(drawing, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!drawn) {
        Log::Warning("cannot draw the text \"" + text + "\": " + TTF_GetError());
        return nullptr;
    }
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, the order the
    // upload below names.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return nullptr;
    Label label;
    label.width = rgba->w;
    label.height = rgba->h;
    label.lastUsed = frame;
    glGenTextures(1, &label.texture);
    glBindTexture(GL_TEXTURE_2D, label.texture);
    // Surface rows can be padded, and GL counts a row in pixels: a pitch of 48 bytes is 12 pixels,
    // even if the text is 10 wide. The setting is global to the context, so it is put back to 0
    // before other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // There are no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &labels.emplace(key, label).first->second;
}

// With `frames` 60, a label last used in frame 100 survives frame 160 and goes in 161. One fetched
// in the current frame is kept for any `frames` of 0 or more.
void TextCache::Evict(long frame, long frames) {
    for (auto it = labels.begin(); it != labels.end();) {
        if (frame - it->second.lastUsed > frames) {
            glDeleteTextures(1, &it->second.texture);
            it = labels.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine
