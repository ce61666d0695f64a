// The buildings' looks as the game scene sets them: their models, growing with the level and
// drawn part for part by the camp menu's icons, and the icon files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "camp/CampBace.h"
#include "engine/core/Log.h"
#include "tests/content/ModelParts.h"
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

// Guards against a look that stays the same, or shrinks, as a building levels up, and against
// looks left on together: on "game_01", at each look's own level exactly that look of the
// building shows, and each look stands taller or spreads wider than the one before it, with more
// parts.
TEST(CampLooks, EachTierShowsItsOwnLookAndTheLooksGrow) {
    GameTests::Game g;
    g.Start();
    for (Velbrook::CampType type : {Velbrook::CampType::Chest, Velbrook::CampType::Goods, Velbrook::CampType::Oar}) {
        Velbrook::CampBace& building = g.building(type);
        SCOPED_TRACE(building.gameObject()->name);
        ASSERT_GE(building.modelList.size(), 4u);
        float lastHeight = 0, lastSpread = 0;
        size_t lastParts = 0;
        for (size_t i = 0; i < building.modelList.size(); ++i) {
            const Velbrook::CampModel& look = building.modelList[i];
            SCOPED_TRACE("level " + std::to_string(look.level));
            building.level = look.level;
            building.UpdateModel();
            for (size_t k = 0; k < building.modelList.size(); ++k)
                EXPECT_EQ(building.modelList[k].model->activeSelf(), k == i) << "look " << k;
            int parts = 0;
            const ContentTests::Bounds b =
                ContentTests::DrawnBounds(*look.model.Get(), &parts, &look.model->transform());
            const float height = b.hi.y, spread = std::max(b.size().x, b.size().z);
            EXPECT_TRUE(height > lastHeight + 0.05f || spread > lastSpread + 0.05f)
                << "height " << height << " after " << lastHeight << ", spread " << spread << " after " << lastSpread;
            EXPECT_GT(static_cast<size_t>(parts), lastParts);
            lastHeight = std::max(lastHeight, height);
            lastSpread = std::max(lastSpread, spread);
            lastParts = static_cast<size_t>(parts);
        }
    }
}

#ifdef VELBROOK_PYTHON
// Guards against a look changed in content/CampModels.cpp but not in the icons' generator (or the
// other way round), whose camp-menu icon would then show another building than the field: the
// generator's parts of every look are the scene's look one for one, in the look's own space.
TEST(CampLooks, TheIconGeneratorDrawsEachLookPartForPart) {
    const std::string command = std::string("'") + VELBROOK_PYTHON + "' '" + VELBROOK_CONTENT_DIR +
                                "/Camp/generate_camp_icons.py' --dump-parts";
    std::map<std::string, std::vector<ContentTests::GeneratorPart>> drawn;
    for (auto& [key, parts] : ContentTests::RunDumpParts(command, 4)) drawn[key] = std::move(parts);
    GameTests::Game g;
    g.Start();
    size_t looks = 0;
    for (Velbrook::CampType type : {Velbrook::CampType::Chest, Velbrook::CampType::Goods, Velbrook::CampType::Oar}) {
        const Velbrook::CampBace& building = g.building(type);
        for (const Velbrook::CampModel& look : building.modelList) {
            const std::string key = building.gameObject()->name + " " + std::to_string(look.level);
            SCOPED_TRACE(key);
            ASSERT_EQ(drawn.count(key), 1u) << "the generator has no such look";
            ContentTests::ExpectPartForPart(*look.model.Get(), drawn[key], &look.model->transform());
            ++looks;
        }
    }
    EXPECT_EQ(looks, drawn.size());
}
#endif
