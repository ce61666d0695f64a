/*
 * Picks the font file the game's text is drawn with and logs the choice. FindGameFont tries
 * ContentFont first and returns at once on a hit, so fontconfig is loaded only when the content
 * folder gives nothing. SystemFont then runs up to twice: once for the wanted family, and once
 * more for a bold face of whatever family the first call found. Both helpers report failure as an
 * empty optional, and when neither finds a font an error is logged.
 */
#include "engine/front/sdl/FontFile.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

namespace {

std::optional<FontFile> ContentFont(const std::string& contentRoot) {
    if (contentRoot.empty()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(contentRoot) / "Fonts";
    std::error_code error;
    std::vector<std::string> found;
    // A missing or unreadable folder sets `error` and gives an empty range instead of throwing, so
    // it ends as no font found.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file(error) && (ext == ".ttf" || ext == ".otf" || ext == ".ttc"))
            found.push_back(entry.path().string());
    }
    if (found.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting makes the pick repeatable. The comparison is by
    // byte: `B.ttf` comes before `a.ttf`.
    std::sort(found.begin(), found.end());
    return FontFile{found.front(), 0};
}

// NOTE: fontconfig always answers with its nearest font, which may have no kana at all; asking
// for the language and checking one kana keeps a Latin-only fallback from passing as a match.
std::optional<FontFile> SystemFont(const std::string& asked, std::string& family, int& weight) {
    // A configuration of our own, freed after the one look-up, rather than fontconfig's global
    // one that would stay loaded for the life of the process.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(asked.c_str()));
    if (!pattern) {
        FcConfigDestroy(config);
        return std::nullopt;
    }
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
    // The pattern keeps its own copy of the set, so ours is freed right after.
    FcPatternAddLangSet(pattern, FC_LANG, japanese);
    FcLangSetDestroy(japanese);
    // FcFontMatch expects both substitutions to have been applied first: the configuration's
    // rules, then defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        FcConfigDestroy(config);
        return std::nullopt;
    }
    std::optional<FontFile> font;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    FcCharSet* glyphs = nullptr;
    int index = 0;
    constexpr FcChar32 kHiraganaA = 0x3042;
    // `file`, `name` and `glyphs` point into `match`, so what is needed is copied out before
    // FcPatternDestroy below. `family` and `weight` are written only when the font passes this
    // test.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &glyphs) == FcResultMatch && FcCharSetHasChar(glyphs, kHiraganaA)) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = reinterpret_cast<const char*>(name);
        // A font that states no weight counts as regular, so it fails the caller's bold test.
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) != FcResultMatch) weight = FC_WEIGHT_REGULAR;
        font = FontFile{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    FcConfigDestroy(config);
    return font;
}

}  // namespace

std::optional<FontFile> FindGameFont(const std::string& contentRoot) {
    if (auto shipped = ContentFont(contentRoot)) {
        Log::Info("text in the content's font " + shipped->path);
        return shipped;
    }
    std::string family;
    int weight = 0;
    if (auto system = SystemFont(kGameFontFamily, family, weight)) {
        Log::Info("text in " + family + " (" + system->path + ", face " + std::to_string(system->face) + ")");
        if (family != kGameFontFamily)
            Log::Warning(std::string("no ") + kGameFontFamily + " on this system: text in " + family + " instead");
        // fontconfig answers a bold request with the regular face when there is no bold one.
        std::string boldFamily;
        int boldWeight = 0;
        // The request names the family found, not the one first asked for, and the answer must be
        // of that same family, or headings would be in a different typeface from the text.
        if (auto bold = SystemFont(family + ":weight=bold", boldFamily, boldWeight);
            bold && boldFamily == family && boldWeight >= FC_WEIGHT_BOLD) {
            system->boldPath = bold->path;
            system->boldFace = bold->face;
            Log::Info("headings in " + family + " bold (" + bold->path + ", face " + std::to_string(bold->face) + ")");
        }
        return system;
    }
    Log::Error(std::string("no font for the game's text: none in ") + contentRoot + "/Fonts, and fontconfig has no " +
               kGameFontFamily + " nor any font with Japanese (install fonts-noto-cjk): no text will be drawn");
    return std::nullopt;
}

}  // namespace Engine
