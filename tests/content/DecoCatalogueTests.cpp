// The decoration catalogue as content/ builds it: definitions in menu order with rising prices
// and short Japanese texts, model templates a tap can reach (and the icons' generator draws part
// for part), and icon files of the menus' size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/DecoContent.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "tests/content/ModelParts.h"
#include "tests/content/PngHeader.h"

namespace fs = std::filesystem;
using Engine::Vector3;

namespace {

// Code points in a UTF-8 string; -1 when it is not valid UTF-8.
int CodePoints(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
        i += len;
    }
    return n;
}

using ContentTests::Bounds;
using ContentTests::DrawnBounds;

struct Catalogue {
    Engine::Runtime rt{Engine::Services{}};
    std::vector<Velbrook::DecoData> decos;
    explicit Catalogue(const std::string& contentRoot = VELBROOK_CONTENT_DIR) {
        rt.resources().SetContentRoot(contentRoot);
        decos = Velbrook::Content::BuildDecoCatalogue(rt);
    }
};

int WarningsAbout(const Engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Lines())
        if (line.level == Engine::LogLevel::Warning && line.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

// Guards against a price typed with a digit too many or too few, a repeated or unset id, and
// texts that are empty, broken UTF-8 or too long for the menu's rows: ids are positive and
// distinct, prices rise strictly along the menu from a first-minutes price to one of days, never
// more than doubling at a step, names take at most 8 characters and descriptions one line of at
// most 30.
TEST(DecoCatalogue, DefinitionsRiseInPriceAlongTheMenuWithShortTexts) {
    Catalogue c;
    ASSERT_GE(c.decos.size(), 12u);
    std::set<int32_t> ids;
    for (size_t i = 0; i < c.decos.size(); ++i) {
        const Velbrook::DecoData& d = c.decos[i];
        SCOPED_TRACE("decoration " + std::to_string(d.uniqueID) + " " + d.decoName);
        EXPECT_GT(d.uniqueID, 0);
        EXPECT_TRUE(ids.insert(d.uniqueID).second) << "id used twice";
        if (i > 0) {
            EXPECT_GT(d.point, c.decos[i - 1].point);
            EXPECT_LE(d.point, 2 * c.decos[i - 1].point);
        }
        const int name = CodePoints(d.decoName), info = CodePoints(d.decoInfo);
        EXPECT_GT(name, 0);
        EXPECT_LE(name, 8);
        EXPECT_GT(info, 0);
        EXPECT_LE(info, 30);
        EXPECT_EQ(d.decoInfo.find('\n'), std::string::npos);
    }
    EXPECT_LT(c.decos.front().point, 500);
    EXPECT_GT(c.decos.back().point, 20000);
}

// Guards against a model the picker cannot hand to its decoration (no "Item" tag, no collider,
// a collider that misses parts of the model), a model that would stand somewhere else than where
// it is placed (a root away from the origin), one sunk into or floating above the ground, one too
// wide for its spot by the camp, and one the character would walk through: each template is
// found under its path, its root stands at the origin unturned, tagged "Item", with a box
// collider that holds every drawn part, on the ground, within 1.5 m a side, and with a
// navigation cut over the collider's footprint.
TEST(DecoCatalogue, EachModelIsAPickableTemplateStandingAtTheOrigin) {
    Catalogue c;
    std::set<const Engine::GameObject*> roots;
    for (const Velbrook::DecoData& d : c.decos) {
        SCOPED_TRACE("decoration " + std::to_string(d.uniqueID));
        const Engine::GameObject* root = d.model.Get();
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(roots.insert(root).second) << "two decorations share a template";
        EXPECT_EQ(c.rt.resources().LoadTemplate("Deco/Prefabs/" + root->name), root);
        EXPECT_EQ(root->tag, "Item");
        EXPECT_EQ(root->transform().localPosition, (Vector3{0, 0, 0}));
        EXPECT_EQ(root->transform().localRotation, Engine::Quaternion{});
        EXPECT_EQ(root->transform().localScale, Vector3::one());

        int renderers = 0;
        const Bounds drawn = DrawnBounds(*root, &renderers);
        EXPECT_GE(renderers, 3) << "a model is made of several parts";
        EXPECT_NEAR(drawn.lo.y, 0, 0.03f) << "its lowest part stands on the ground";
        EXPECT_LE(drawn.hi.x - drawn.lo.x, 1.5f);
        EXPECT_LE(drawn.hi.z - drawn.lo.z, 1.5f);

        const auto* box = root->GetComponent<Engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const Vector3 boxLo = box->center - box->size * 0.5f, boxHi = box->center + box->size * 0.5f;
        const float e = 1e-4f;
        EXPECT_TRUE(boxLo.x <= drawn.lo.x + e && boxLo.y <= drawn.lo.y + e && boxLo.z <= drawn.lo.z + e &&
                    boxHi.x >= drawn.hi.x - e && boxHi.y >= drawn.hi.y - e && boxHi.z >= drawn.hi.z - e)
            << "the collider does not hold the whole model";
        for (const Engine::Transform* child : root->transform().children())
            EXPECT_EQ(child->gameObject()->GetComponentInChildren<Engine::Collider>(true), nullptr)
                << child->gameObject()->name << " would take taps from the root";

        const auto* cut = root->GetComponent<Engine::NavMeshObstacle>();
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->shape, Engine::NavMeshObstacle::Shape::Box);
        EXPECT_EQ(cut->center.x, box->center.x);
        EXPECT_EQ(cut->center.z, box->center.z);
        EXPECT_GE(cut->size.x, box->size.x);
        EXPECT_GE(cut->size.z, box->size.z);
    }
}

// Guards against taps that would miss a standing copy or land on a part of it instead of its
// root, where the decoration's component sits: a copy placed on the field is hit at the middle
// of its drawn parts by a ray down the camera's 50-degree line of sight, on its root's collider.
TEST(DecoCatalogue, ATapOnAPlacedCopyReachesItsRoot) {
    Catalogue c;
    c.rt.RegisterScene("field", [](Engine::Runtime&, Engine::Scene&) {});
    c.rt.LoadSceneAsync("field", Engine::LoadSceneMode::Single);
    c.rt.Frame(1.0 / 60);
    const Vector3 at{3, 0, -2};
    std::vector<Engine::GameObject*> copies;
    for (const Velbrook::DecoData& d : c.decos) {
        Engine::GameObject* copy = c.rt.Instantiate(*d.model.Get());
        copy->transform().localPosition = at;
        copies.push_back(copy);
    }
    c.rt.Frame(1.0 / 60);
    const Vector3 down = Engine::Quaternion::Euler(50, 0, 0) * Vector3::forward();
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("decoration " + std::to_string(c.decos[i].uniqueID));
        // One copy at a time, so the copies do not hide each other.
        for (size_t k = 0; k < copies.size(); ++k) copies[k]->SetActive(k == i);
        const Bounds drawn = DrawnBounds(*copies[i]);
        const Vector3 middle = (drawn.lo + drawn.hi) * 0.5f;
        Engine::RaycastHit hit;
        ASSERT_TRUE(Engine::Physics::Raycast({middle - down * 20, down}, hit));
        EXPECT_EQ(hit.gameObject(), copies[i]);
    }
}

#ifdef VELBROOK_PYTHON
// Guards against a model changed in content/DecoContent.cpp but not in the icons' generator (or
// the other way round), whose icon would then show something the player does not get: the
// generator's parts, printed in building order, are the template's children one for one, with
// the same mesh (by its vertex count), colour and place (by their world bounds).
TEST(DecoCatalogue, TheIconGeneratorDrawsEachModelPartForPart) {
    const std::string command = std::string("'") + VELBROOK_PYTHON + "' '" + VELBROOK_CONTENT_DIR +
                                "/Deco/generate_deco_icons.py' --dump-parts";
    std::map<int32_t, std::vector<ContentTests::GeneratorPart>> drawn;
    for (auto& [key, parts] : ContentTests::RunDumpParts(command, 3)) drawn[std::stoi(key)] = std::move(parts);

    Catalogue c;
    EXPECT_EQ(drawn.size(), c.decos.size());
    for (const Velbrook::DecoData& d : c.decos) {
        SCOPED_TRACE("decoration " + std::to_string(d.uniqueID) + " " + d.model->name);
        ASSERT_EQ(drawn.count(d.uniqueID), 1u) << "the generator has no model for it";
        ContentTests::ExpectPartForPart(*d.model.Get(), drawn[d.uniqueID]);
    }
}
#endif

// Guards against an icon that is missing, misnamed or of another size or format, and against
// icons the menus cannot find by name: each decoration's icon is "Deco_<id>", 128 px, its file
// a 128 x 128 RGBA PNG under content/Deco/Textures, registered under that folder, with no
// warning about missing icons.
TEST(DecoCatalogue, EachIconIsA128SquarePngFoundUnderItsName) {
    Engine::LogCapture log;
    Catalogue c;
    const fs::path folder = fs::path(VELBROOK_CONTENT_DIR) / Velbrook::Content::kDecoIconFolder;
    EXPECT_EQ(c.rt.resources().LoadAllSprites(Velbrook::Content::kDecoIconFolder).size(), c.decos.size());
    for (const Velbrook::DecoData& d : c.decos) {
        const std::string name = "Deco_" + std::to_string(d.uniqueID);
        SCOPED_TRACE(name);
        EXPECT_EQ(d.decoIcon.name, name);
        EXPECT_EQ(d.decoIcon.width, 128);
        EXPECT_EQ(d.decoIcon.height, 128);
        EXPECT_EQ(fs::path(d.decoIcon.imagePath), folder / (name + ".png"));
        const ContentTests::PngHeader h = ContentTests::ReadPngHeader(d.decoIcon.imagePath);
        EXPECT_TRUE(h.signature);
        EXPECT_EQ(h.width, 128u);
        EXPECT_EQ(h.height, 128u);
        EXPECT_EQ(h.bitDepth, 8);
        EXPECT_EQ(h.colourType, 6) << "(6: RGBA)";
        const Engine::Sprite* found =
            c.rt.resources().LoadSprite(std::string(Velbrook::Content::kDecoIconFolder) + "/" + name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->imagePath, d.decoIcon.imagePath);
    }
    EXPECT_EQ(WarningsAbout(log, "decoration icons"), 0);
}

// Guards against a missing icon file breaking the menu (a path the renderer fails on every
// frame) or flooding the log: with one file present, that icon has its path and the others none,
// each keeping a visible flat colour, and the log says so once.
TEST(DecoCatalogue, MissingIconFilesFallBackToAFlatColourWithOneWarning) {
    const fs::path root = fs::temp_directory_path() / ("velbrook-deco-icons-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / Velbrook::Content::kDecoIconFolder);
    fs::copy_file(fs::path(VELBROOK_CONTENT_DIR) / Velbrook::Content::kDecoIconFolder / "Deco_1.png",
                  root / Velbrook::Content::kDecoIconFolder / "Deco_1.png");
    struct Case {
        std::string contentRoot;
        bool firstPresent;
    };
    for (const Case& k : {Case{root.string(), true}, Case{"", false}, Case{"/nonexistent", false}}) {
        SCOPED_TRACE("content root '" + k.contentRoot + "'");
        Engine::LogCapture log;
        Catalogue c(k.contentRoot);
        int present = 0;
        for (const Velbrook::DecoData& d : c.decos) {
            if (!d.decoIcon.imagePath.empty()) ++present;
            EXPECT_EQ(!d.decoIcon.imagePath.empty(), k.firstPresent && d.uniqueID == 1) << d.uniqueID;
            EXPECT_EQ(d.decoIcon.rgba & 0xffu, 0xffu) << "an opaque colour";
            EXPECT_NE(d.decoIcon.rgba, 0xffffffffu) << "not the unset white";
        }
        const size_t missing = c.decos.size() - static_cast<size_t>(present);
        EXPECT_EQ(WarningsAbout(log, "decoration icons"), 1);
        EXPECT_EQ(WarningsAbout(log, std::to_string(missing) + " of the " + std::to_string(c.decos.size())), 1);
    }
    fs::remove_all(root);
}
