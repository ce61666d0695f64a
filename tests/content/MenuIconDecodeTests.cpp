// The menus' icons through the desktop front end's image loader: the decorations' icons and the
// camp buildings' each decode to 128 x 128 with a transparent margin, an opaque drawing and soft
// (antialiased) edges, and no two of a set look the same.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/DecoContent.h"
#include "engine/core/Runtime.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> DecodeRgba(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> out;
    width = height = 0;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    width = rgba->w;
    height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

struct IconSet {
    const char* what;
    std::vector<std::string> files;
};

std::vector<IconSet> ShippedIcons() {
    IconSet deco{"decorations", {}};
    Engine::Runtime rt{Engine::Services{}};
    rt.resources().SetContentRoot(VELBROOK_CONTENT_DIR);
    for (const Velbrook::DecoData& d : Velbrook::Content::BuildDecoCatalogue(rt)) deco.files.push_back(d.decoIcon.imagePath);
    IconSet camp{"camp buildings", {}};
    for (const char* building : {"Chest", "Goods", "Oar"})
        for (int level : {1, 5, 10, 20, 30})
            if (std::string(building) == "Oar" || level < 30)
                camp.files.push_back((fs::path(VELBROOK_CONTENT_DIR) / "Camp/Textures" /
                                      ("Camp_" + std::string(building) + "_Lv" + std::to_string(level) + ".png"))
                                         .string());
    return {deco, camp};
}

}  // namespace

// Guards against icons the loader cannot read, written without alpha (a square would hide the
// menu's row behind it), with hard stair-stepped edges, drawn off the picture, or one drawing
// written under two names: every icon decodes at 128 x 128, its corners and edge middles are
// transparent, it holds a real drawing with partial alpha on its outline, and within a set no
// two are alike.
TEST(MenuIconFiles, EachDecodesAsA128SquareDrawingAndNoTwoOfASetAreAlike) {
    for (const IconSet& set : ShippedIcons()) {
        SCOPED_TRACE(set.what);
        ASSERT_FALSE(set.files.empty());
        std::map<std::vector<uint8_t>, std::string> seen;
        for (const std::string& file : set.files) {
            SCOPED_TRACE(file);
            int w = 0, h = 0;
            const std::vector<uint8_t> px = DecodeRgba(file, w, h);
            ASSERT_EQ(w, 128) << IMG_GetError();
            ASSERT_EQ(h, 128);
            auto alpha = [&](int x, int y) { return px[static_cast<size_t>((y * 128 + x) * 4 + 3)]; };
            for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {64, 0}, {0, 64}, {127, 64}, {64, 127}})
                EXPECT_EQ(alpha(x, y), 0);
            int opaque = 0, partial = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    const int a = alpha(x, y);
                    if (a == 255) ++opaque;
                    else if (a > 0) ++partial;
                }
            EXPECT_GT(opaque, 128 * 128 / 12);
            EXPECT_GT(partial, 60);
            auto [it, fresh] = seen.emplace(px, file);
            EXPECT_TRUE(fresh) << "looks exactly like " << it->second;
        }
    }
}
