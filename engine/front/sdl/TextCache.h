#pragma once
// Rendered text labels as GL textures, one per (string, pixel size, weight), drawn white so that
// a label's colour is applied when it is drawn. Needs TTF_Init and a current GL context.
#include <epoxy/gl.h>

#include <map>
#include <tuple>
#include <string>
#include <utility>

struct _TTF_Font;

namespace Engine {

class TextCache {
public:
    struct Label {
        GLuint texture = 0;
        int width = 0, height = 0;  // pixels
        long lastUsed = 0;          // frame number
    };

    // The font file and face index; a missing font is logged once and every label is empty; an
    // empty path is no font, already reported by whoever found none.
    // Bold labels use the bold face at `boldPath` when given, else the regular face emboldened.
    TextCache(std::string fontPath, int face, std::string boldPath = {}, int boldFace = 0);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label for `text` at `pixelSize`; null for empty text or when the font is missing.
    const Label* Get(const std::string& text, int pixelSize, long frame, bool bold = false);
    // Frees labels not used for `frames` frames (texts that change every frame, like counters,
    // would otherwise pile up).
    void Evict(long frame, long frames);
    size_t size() const { return labels.size(); }

private:
    std::string fontPath;
    int face;
    std::string boldPath;
    int boldFace;
    _TTF_Font* font = nullptr;
    _TTF_Font* boldFont = nullptr;  // the bold face, or `font` emboldened when there is none
    bool failed = false;
    std::map<std::tuple<std::string, int, bool>, Label> labels;

    _TTF_Font* FontFor(bool bold, int pixelSize);
};

}  // namespace Engine
