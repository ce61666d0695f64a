#pragma once
// Where the game's font comes from: a font shipped in the content folder wins, else the system's
// font for Japanese text as fontconfig matches it (the game's texts are Japanese).
#include <optional>
#include <string>

namespace Engine {

struct FontFile {
    std::string path;
    int face = 0;  // index inside a collection (.ttc)
    // The same family's bold face for headings; empty: none, headings are emboldened from `path`.
    std::string boldPath;
    int boldFace = 0;
};

// The family asked of fontconfig when the content ships no font.
inline constexpr const char* kGameFontFamily = "Noto Sans CJK JP";

// The first font file (.ttf, .otf, .ttc; by name) in <contentRoot>/Fonts, face 0; else
// fontconfig's match for kGameFontFamily with Japanese coverage; nothing when fontconfig has no
// font that can show Japanese. Says in the log which font it took, or that there is none. With
// the system's font, fontconfig's bold face of the same family goes with it when it has one.
std::optional<FontFile> FindGameFont(const std::string& contentRoot);

}  // namespace Engine
