// The collection book of "game_01" drawn by the desktop front end offscreen and read back, open
// with two kinds found and one icon tapped. Guards against a book drawn under the field or not at
// all, locked cells that look like found ones, pictures or new marks that never reach the
// picture, and a grid that spills out of its scroll view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/Content.h"
#include "engine/core/Runtime.h"
#include "engine/front/sdl/SdlFront.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "ui/CollectionMenu.h"
#include "tests/game/GameFixture.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Rgb {
    int r, g, b;
};

Rgb Hex(uint32_t rgb) { return {static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff), static_cast<int>(rgb & 0xff)}; }

bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgb c) { return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")"; }

Engine::Rect ScreenRectOf(Engine::Transform& t) { return t.gameObject()->GetComponent<Engine::RectTransform>()->ScreenRect(); }

}  // namespace

TEST(CollectionBookDrawing, TheOpenBookShowsFoundPicturesLockedCellsMarksAndAClippedGrid) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Services services;
    services.preferences = Engine::NewMemoryPreferences();
    GameTests::PastFirstStart(*services.preferences);  // its slides and name window would cover the book
    Engine::Runtime rt{std::move(services)};
    Velbrook::Content::Register(rt);
    Engine::SdlFrontSettings settings;
    settings.noDisplay = Engine::NoDisplay::DrawOffscreen;
    settings.pacing = Engine::Pacing::None;
    auto opened = Engine::SdlFront::Open(rt, settings);
    ASSERT_TRUE(opened) << opened.error();
    auto front = std::move(opened.value());
    rt.LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
    ASSERT_TRUE(front->Step(kFrame));

    auto* gm = rt.FindObjectOfType<Velbrook::GameManager>();
    auto* book = rt.FindObjectOfType<Velbrook::CollectionMenu>(true);
    ASSERT_NE(book, nullptr);
    gm->AddItem(1, 3);
    gm->AddItem(30, 1);
    gm->playerData->getData->Add(30);
    book->Open();
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(front->Step(kFrame));

    Engine::Transform& grid = book->content->transform();
    const Engine::Rect found = ScreenRectOf(*grid.GetChild(0)->Find("Button"));
    const Engine::Rect locked = ScreenRectOf(*grid.GetChild(1));
    const Engine::Rect mark = ScreenRectOf(*grid.GetChild(0)->Find("Text"));
    const Engine::Rect view = ScreenRectOf(*grid.parent());
    Engine::FramePixels p = front->ReadPixels();
    auto at = [&](float x, float y) {
        const uint8_t* c = p.At(static_cast<int>(x), static_cast<int>(y));
        return Rgb{c[0], c[1], c[2]};
    };
    const std::string png = (std::filesystem::temp_directory_path() / "velbrook-collection.png").string();
    EXPECT_TRUE(front->SavePng(png)) << png;

    // Item 1's picture fills its cell's icon; item 2 is not found, so its cell is the locked
    // slot's colour but for its question mark.
    auto slotShare = [&](const Engine::Rect& r) {
        int slotColoured = 0, all = 0;
        for (float y = r.y + 2; y < r.y + r.height - 2; y += 2)
            for (float x = r.x + 2; x < r.x + r.width - 2; x += 2, ++all)
                if (Near(at(x, y), Hex(0xe9dcc0))) ++slotColoured;
        return all ? static_cast<float>(slotColoured) / static_cast<float>(all) : 0.0f;
    };
    EXPECT_GT(slotShare(locked), 0.6f) << "the locked cell shows its slot";
    EXPECT_LT(slotShare(found), slotShare(locked) - 0.2f) << "the found item's picture covers much of its slot";
    const Rgb picture = at(found.center().x, found.center().y);
    EXPECT_FALSE(Near(picture, Hex(0xe9dcc0))) << Show(picture);
    // The new mark of item 1 (not seen yet) is a red dot; item 30 was seen and has none.
    auto redIn = [&](const Engine::Rect& r) {
        int red = 0;
        for (float y = r.y; y < r.y + r.height; y += 1)
            for (float x = r.x; x < r.x + r.width; x += 1)
                if (Near(at(x, y), Hex(0xe8553d), 12)) ++red;
        return red;
    };
    EXPECT_GT(redIn(mark), 40);
    EXPECT_EQ(redIn(ScreenRectOf(*grid.GetChild(29)->Find("Text"))), 0);
    // Just under the scroll view lies the page: the rows running on below are clipped.
    const Rgb under = at(locked.center().x, view.y - 4);
    EXPECT_TRUE(Near(under, Hex(0xfffaf2))) << Show(under);
    // Inside the view at the same column, the grid's own colours.
    EXPECT_FALSE(Near(at(locked.center().x, view.y + 4), Hex(0xfffaf2))) << "the view's bottom row is empty";

    // A tap on item 1's icon opens the panel over the grid's lower part, with the picture.
    Engine::Input::InjectPress(0, found.center());
    ASSERT_TRUE(front->Step(kFrame));
    Engine::Input::InjectRelease(0, found.center());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(front->Step(kFrame));
    p = front->ReadPixels();
    const Engine::Rect icon = book->infoIcon->rectTransform()->ScreenRect();
    // The same picture, larger: its middle is the colour of the cell icon's middle.
    const Rgb big = at(icon.center().x, icon.center().y);
    EXPECT_TRUE(Near(big, picture, 40)) << Show(big) << " against " << Show(picture);
    const std::string tapped = (std::filesystem::temp_directory_path() / "velbrook-collection-info.png").string();
    EXPECT_TRUE(front->SavePng(tapped)) << tapped;
}
