// The camp menu's icons of the buildings' looks, as the game scene sets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "camp/CampBace.h"
#include "engine/core/Log.h"
#include "tests/content/PngHeader.h"
#include "tests/game/GameFixture.h"

namespace fs = std::filesystem;

// Guards against a look shown in the camp menu with another look's icon, none, or a file of the
// wrong size: on "game_01" every look of every building carries "Camp_<Building>_Lv<level>", a
// 128 x 128 RGBA PNG under content/Camp/Textures, the thirteen of them all different.
TEST(CampIcons, EveryLookOfEveryBuildingShowsItsOwnIconFile) {
    Engine::LogCapture log;
    GameTests::Game g;
    g.Start();
    const fs::path folder = fs::path(VELBROOK_CONTENT_DIR) / "Camp/Textures";
    std::set<std::string> files;
    for (Velbrook::CampType type : {Velbrook::CampType::Chest, Velbrook::CampType::Goods, Velbrook::CampType::Oar}) {
        const Velbrook::CampBace& building = g.building(type);
        for (const Velbrook::CampModel& look : building.modelList) {
            const std::string name = "Camp_" + building.gameObject()->name + "_Lv" + std::to_string(look.level);
            SCOPED_TRACE(name);
            EXPECT_EQ(look.texture.name, name);
            EXPECT_EQ(look.texture.width, 128);
            EXPECT_EQ(look.texture.height, 128);
            EXPECT_EQ(fs::path(look.texture.imagePath), folder / (name + ".png"));
            const ContentTests::PngHeader h = ContentTests::ReadPngHeader(look.texture.imagePath);
            EXPECT_TRUE(h.signature);
            EXPECT_EQ(h.width, 128u);
            EXPECT_EQ(h.height, 128u);
            EXPECT_EQ(h.colourType, 6) << "(6: RGBA)";
            files.insert(look.texture.imagePath);
        }
    }
    EXPECT_EQ(files.size(), 13u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("camp icons"), std::string::npos) << line.text;
}
