// The item pictures through the desktop front end's image loader: each decodes to 128 x 128 with
// an alpha channel, a transparent margin, an opaque drawing and soft (antialiased) edges, and no
// two items look the same.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/core/Runtime.h"

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 4 bytes a pixel
};

Decoded Decode(const std::string& path) {
    Decoded d;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return d;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return d;
    d.width = rgba->w;
    d.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        d.rgba.insert(d.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return d;
}

std::vector<Engine::Sprite> ShippedPictures() {
    Engine::Runtime rt{Engine::Services{}};
    Velbrook::Content::Register(rt);
    return rt.resources().LoadAllSprites("Items/Textures/Item");
}

}  // namespace

// Guards against pictures the loader cannot read, written without alpha (the marker disc would
// vanish behind a square), or with hard stair-stepped edges: every picture decodes at 128 x 128,
// its corners are fully transparent, its middle holds opaque drawing, and its outline has pixels
// of partial alpha.
TEST(ItemPictureFiles, EachDecodesAsA128SquareWithATransparentMarginAndSoftEdges) {
    const std::vector<Engine::Sprite> sprites = ShippedPictures();
    ASSERT_EQ(sprites.size(), 156u);
    for (const Engine::Sprite& s : sprites) {
        SCOPED_TRACE(s.name);
        const Decoded d = Decode(s.imagePath);
        ASSERT_EQ(d.width, 128) << IMG_GetError();
        ASSERT_EQ(d.height, 128);
        auto alpha = [&](int x, int y) { return d.rgba[static_cast<size_t>((y * 128 + x) * 4 + 3)]; };
        for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {64, 0}, {0, 64}}) EXPECT_EQ(alpha(x, y), 0);
        int opaque = 0, partial = 0, opaqueMiddle = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const int a = alpha(x, y);
                if (a == 255) ++opaque;
                else if (a > 0) ++partial;
                if (a == 255 && x >= 32 && x < 96 && y >= 32 && y < 96) ++opaqueMiddle;
            }
        EXPECT_GT(opaqueMiddle, 64 * 64 / 5);
        EXPECT_GT(partial, 60);
        EXPECT_LT(opaque + partial, 128 * 128 * 9 / 10);
    }
}

// Guards against two items drawn alike (a drawing registered for the wrong id, or a copy): the
// 156 pictures' pixels are pairwise different.
TEST(ItemPictureFiles, NoTwoItemsShareAPicture) {
    std::map<std::vector<uint8_t>, std::string> seen;
    for (const Engine::Sprite& s : ShippedPictures()) {
        const Decoded d = Decode(s.imagePath);
        ASSERT_EQ(d.width, 128) << s.name;
        auto [it, fresh] = seen.emplace(d.rgba, s.name);
        EXPECT_TRUE(fresh) << s.name << " looks exactly like " << it->second;
    }
    EXPECT_EQ(seen.size(), 156u);
}
