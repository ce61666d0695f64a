#include "content/PresentContent.h"

#include <string>
#include <type_traits>

#include "content/ModelParts.h"
#include "content/Palette.h"
#include "content/UiLayout.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Check.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "field/Bobbing.h"
#include "field/CameraManager.h"
#include "online/PresentManager.h"
#include "online/PresentPosition.h"
#include "online/PresentUIManager.h"
#include "ui/MessageMenu.h"
#include "ui/UIManager.h"

namespace Velbrook::Content {

namespace {

// The mat under a present: a pink rim round a cream disc, a few centimetres thick so that it
// never flickers into the ground.
void BuildMat(Engine::Runtime& rt, Engine::Transform* marker) {
    struct Layer {
        const char* name;
        float radius, height;
        Engine::Color colour;
    };
    const Layer layers[] = {
        {"MatRim", 0.86f, 0.03f, {0.96f, 0.62f, 0.72f}},
        {"Mat", 0.74f, 0.045f, {1.0f, 0.96f, 0.88f}},
        {"MatRing", 0.5f, 0.05f, {1.0f, 0.9f, 0.66f}},
    };
    for (const Layer& l : layers) {
        Engine::GameObject* part = rt.CreateObject(l.name, marker);
        auto* look = part->AddComponent<Engine::MeshRenderer>();
        look->mesh = Engine::Mesh::Cylinder(l.radius, l.height, 24);
        look->color = l.colour;
        part->SetActive(false);  // shown while a present stands on the marker
    }
}

// What makes a present stand out from the decorations around it: a ribbon bow floating at the
// front of the mat, rising and sinking, and a slow sparkle over the mat.
void BuildBow(Engine::Runtime& rt, PartMeshes& meshes, Engine::Transform* marker) {
    using namespace Palette;
    Engine::GameObject* bow = rt.CreateObject("Bow", marker);
    bow->transform().localPosition = {0, 0.45f, -0.78f};
    ModelParts m(rt, meshes, bow);
    for (float side : {-1.0f, 1.0f}) {
        m.Ball("Loop", kCoral, {0.13f * side, 0.06f, 0}, {0.22f, 0.16f, 0.08f});
        m.Rod("Tail", kCoral, {0.03f * side, -0.02f, 0}, {0.1f * side, -0.2f, 0}, 0.05f, 4);
    }
    m.Ball("Knot", kPink, {0, 0.05f, -0.01f}, {0.1f, 0.1f, 0.09f});
    bow->AddComponent<Bobbing>();
    bow->SetActive(false);

    Engine::GameObject* glitter = rt.CreateObject("Sparkle", marker);
    glitter->transform().localPosition = {0, 0.6f, 0};
    auto* particles = glitter->AddComponent<Engine::ParticleSystem>();
    particles->loop = true;
    particles->emissionRate = 4;
    particles->startLifetime = 1.2f;
    // Pink and gold twinkles drifting up over the present, so that it stands out from afar.
    particles->shapeRadius = 0.4f;
    particles->startSpeed = 0.3f;
    particles->spread = 30;
    particles->gravity = -0.3f;
    particles->startColor = {1, 0.8f, 0.9f, 1};
    particles->endColor = {1, 0.95f, 0.6f, 0};
    particles->startSize = 0.25f;
    particles->endSize = 0.05f;
    particles->blend = Engine::ParticleSystem::Blend::Additive;
    glitter->SetActive(false);
}

void BuildLabels(Engine::Runtime& rt, GameManager& gm) {
    VELBROOK_CHECK(gm.UIManager, "the present tags need the HUD");
    Engine::Transform& hud = gm.UIManager->transform();
    auto built = BuildUi(rt, "UI/PresentLabels", &hud);
    VELBROOK_CHECK(built, built ? std::string() : built.error());
    Engine::GameObject* root = *built;
    // Right over the darkening filter and under every panel of the HUD.
    Engine::Transform* filter = hud.Find("filterObj");
    root->transform().SetSiblingIndex(filter ? filter->GetSiblingIndex() + 1 : 0);
    Engine::GameObject* tag = rt.resources().LoadTemplate("UI/PresentLabel");
    VELBROOK_CHECK(tag, "UI/PresentLabels has no tag template");
    for (size_t i = 0; i < std::size(kPresentMarkers); ++i)
        rt.Instantiate(*tag, &root->transform())->name = "label" + std::to_string(i);
    // Last, so that it finds the tags when it is created.
    root->AddComponent<PresentUIManager>();
}

void BuildMessageWindow(Engine::Runtime& rt, GameManager& gm) {
    auto built = BuildUi(rt, "UI/MessageMenu", nullptr);
    VELBROOK_CHECK(built, built ? std::string() : built.error());
    Engine::GameObject& root = **built;
    if (gm.CameraManager) root.GetComponent<Engine::Canvas>()->worldCamera = gm.CameraManager->Camera();
    root.AddComponent<Engine::GraphicRaycaster>();
    auto* menu = root.AddComponent<MessageMenu>();
    menu->windowObj = Part<Engine::GameObject>(root, "windowObj");
    menu->openAnime = Part<TweenAnimation>(root, "windowObj");
    menu->backButton = Part<Engine::Button>(root, "windowObj/card/backButton");
    menu->message = Part<Engine::Text>(root, "windowObj/card/paper/scroll/viewport/message");
    menu->nameText = Part<Engine::Text>(root, "windowObj/card/ribbon/nameText");
    menu->sampleImage = Part<Engine::Image>(root, "windowObj/card/iconFrame/sampleImage");
    // The back button's closing is the scene's wiring, not the window's own code.
    Engine::Handle<MessageMenu> window = menu;
    menu->backButton->onClick.AddListener([window] {
        if (window) window->Close();
    });
    if (gm.UIManager) gm.UIManager->messageMenu = menu;
}

}  // namespace

void BuildPresents(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* root = rt.CreateObject("ReceivedPresents");
    Engine::GameObject* markers = rt.CreateObject("PresentPositions", &root->transform());
    int n = 0;
    PartMeshes meshes;
    for (const Engine::Vector3& at : kPresentMarkers) {
        Engine::GameObject* marker = rt.CreateObject("PresentPosition" + std::to_string(++n), &markers->transform());
        marker->transform().localPosition = at;
        marker->AddComponent<PresentPosition>();
        BuildMat(rt, &marker->transform());
        BuildBow(rt, meshes, &marker->transform());
    }
    // The copies are made under the manager's object, at the world origin.
    rt.CreateObject("PresentManager", &root->transform())->AddComponent<PresentManager>();
    BuildLabels(rt, gm);
    BuildMessageWindow(rt, gm);
}

}  // namespace Velbrook::Content
