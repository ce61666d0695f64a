// The item pictures as content/ registers them: every item id names a 128 x 128 RGBA PNG under
// the content folder, the shipped field shows each item in its own picture, and missing files
// fall back to the type's flat colour with a single warning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/FieldContent.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "field/ItemSprite.h"
#include "tests/content/PngHeader.h"
#include "tests/game/GameFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "Items/Textures/Item";

int WarningsAbout(const Engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Lines())
        if (line.level == Engine::LogLevel::Warning && line.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

// Guards against a picture that is missing, misnamed, or written at another size or without
// alpha: the registered path of every item id must be a 128 x 128 8-bit RGBA PNG in the content
// folder, and a complete set logs no warning.
TEST(ItemPictures, EveryItemIdNamesA128SquareRgbaPngInTheContentFolder) {
    Engine::LogCapture log;
    GameTests::Game g;
    const std::vector<Engine::Sprite> sprites = g.rt->resources().LoadAllSprites(kFolder);
    ASSERT_EQ(sprites.size(), 156u);
    const fs::path folder = fs::path(VELBROOK_CONTENT_DIR) / kFolder;
    for (int id = 1; id <= 156; ++id) {
        const std::string name = "Item_" + std::to_string(id);
        const Engine::Sprite* s = g.rt->resources().LoadSprite(std::string(kFolder) + "/" + name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(fs::path(s->imagePath), folder / (name + ".png")) << name;
        const ContentTests::PngHeader h = ContentTests::ReadPngHeader(s->imagePath);
        EXPECT_TRUE(h.signature) << name;
        EXPECT_EQ(h.width, 128u) << name;
        EXPECT_EQ(h.height, 128u) << name;
        EXPECT_EQ(h.bitDepth, 8) << name;
        EXPECT_EQ(h.colourType, 6) << name << " (6: RGBA)";
    }
    EXPECT_EQ(WarningsAbout(log, "item pictures"), 0);
}

// Guards against the field drawing an item with another item's picture or none: on "game_01"
// every shown item's renderer carries the picture file of its own item id.
TEST(ItemPictures, TheShippedFieldShowsEachItemInItsOwnPicture) {
    GameTests::Game g;
    g.Start();
    int shown = 0;
    for (const auto& h : g.gm().ItemList) {
        if (!h || !h->IsEnable()) continue;
        ++shown;
        const std::string name = "Item_" + std::to_string(h->itemMasterID);
        auto* r = h->GetComponent<Engine::SpriteRenderer>();
        ASSERT_TRUE(r && r->sprite) << h->gameObject()->name;
        EXPECT_EQ(r->sprite->name, name);
        EXPECT_EQ(fs::path(r->sprite->imagePath).filename(), name + ".png");
        EXPECT_TRUE(fs::is_regular_file(r->sprite->imagePath)) << r->sprite->imagePath;
    }
    EXPECT_GT(shown, 10);
}

// Guards against a missing file leaving an item without any look (or a path the renderer would
// fail on every frame), and against one warning per item: with only two files present, those two
// get their paths, the rest keep their type's colour, and the log says so once.
TEST(ItemPictures, MissingFilesFallBackToTheTypeColourWithOneWarning) {
    const fs::path root = fs::temp_directory_path() / ("velbrook-item-pictures-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / kFolder);
    for (const char* name : {"Item_1.png", "Item_27.png"})
        fs::copy_file(fs::path(VELBROOK_CONTENT_DIR) / kFolder / name, root / kFolder / name);

    struct Case {
        std::string contentRoot;
        int present, missing;
    };
    for (const Case& c : {Case{root.string(), 2, 154}, Case{"", 0, 156}, Case{"/nonexistent", 0, 156}}) {
        SCOPED_TRACE("content root '" + c.contentRoot + "'");
        Engine::Runtime rt{Engine::Services{}};
        rt.resources().SetContentRoot(c.contentRoot);
        Engine::LogCapture log;
        Velbrook::Content::RegisterItemPictures(rt);
        const std::vector<Engine::Sprite> sprites = rt.resources().LoadAllSprites(kFolder);
        ASSERT_EQ(sprites.size(), 156u);
        int present = 0;
        for (const Engine::Sprite& s : sprites)
            if (!s.imagePath.empty()) {
                ++present;
                EXPECT_TRUE(s.name == "Item_1" || s.name == "Item_27") << s.name;
            }
        EXPECT_EQ(present, c.present);
        // Items 2 (a plant) and 28 (a stone) have no file in any case.
        EXPECT_EQ(rt.resources().LoadSprite(std::string(kFolder) + "/Item_2")->rgba, 0x6abf4bffu);
        EXPECT_EQ(rt.resources().LoadSprite(std::string(kFolder) + "/Item_28")->rgba, 0x9aa5b1ffu);
        EXPECT_EQ(WarningsAbout(log, "item pictures"), 1);
        EXPECT_EQ(WarningsAbout(log, std::to_string(c.missing) + " of the 156"), 1);
    }
    fs::remove_all(root);
}
