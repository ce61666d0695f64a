// Objects, handles, lifecycle order and templates: the contracts every game component relies on.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/engine/Recorder.h"

using namespace Engine;
using namespace EngineTests;

namespace {

// A runtime with one scene "s" built by `build` and shown after the first frame.
struct SceneFixture {
    Runtime rt{Services{}};
    explicit SceneFixture(std::function<void(Runtime&)> build) {
        rt.RegisterScene("s", [build](Runtime& r, Scene&) { build(r); });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
    }
};

class Holder : public Behaviour<Holder> {
public:
    Handle<GameObject> target;
    Handle<Recorder> recorder;
    int value = 0;
};

// Shows its target during its first update.
class Shower : public Behaviour<Shower> {
public:
    Handle<GameObject> target;

protected:
    void OnUpdate() override {
        if (GameObject* t = target.Get()) t->SetActive(true);
        target = Handle<GameObject>();
    }
};

}  // namespace

// Guards the documented order: all creates of a scene (hierarchy order) before any start, starts
// before the first update, updates before late updates, and destroy at the end of the frame.
TEST(Lifecycle, CallsComeInTheDocumentedOrderAcrossObjects) {
    auto calls = std::make_shared<std::vector<std::string>>();
    SceneFixture f([&](Runtime& r) {
        GameObject* a = r.CreateObject("a");
        AddRecorder(a, calls, "a");
        GameObject* child = r.CreateObject("a1", &a->transform());
        AddRecorder(child, calls, "a1");
        AddRecorder(r.CreateObject("b"), calls, "b");
    });
    f.rt.Frame(0.1);
    EXPECT_EQ(*calls, (std::vector<std::string>{"a.create", "a1.create", "b.create", "a.start", "a1.start",
                                                "b.start", "a.update", "a1.update", "b.update", "a.late",
                                                "a1.late", "b.late"}));
    calls->clear();
    f.rt.SetPaused(true);
    f.rt.SetPaused(false);
    f.rt.Destroy(f.rt.Find("a"));
    f.rt.Frame(0.1);
    // An object destroyed between frames gets no more calls, then OnDestroy at the end of the frame.
    EXPECT_EQ(*calls, (std::vector<std::string>{"a.pause", "a1.pause", "b.pause", "a.resume", "a1.resume",
                                                "b.resume", "b.update", "b.late", "a.destroy", "a1.destroy"}));
}

TEST(Lifecycle, InactiveObjectsAreSkippedAndCreatedWhenActivated) {
    auto calls = std::make_shared<std::vector<std::string>>();
    GameObject* hidden = nullptr;
    SceneFixture f([&](Runtime& r) {
        hidden = r.CreateObject("hidden");
        hidden->SetActive(false);
        AddRecorder(hidden, calls, "h");
        AddRecorder(r.CreateObject("shown"), calls, "s");
    });
    f.rt.Frame(0.1);
    f.rt.SetPaused(true);
    EXPECT_EQ(*calls, (std::vector<std::string>{"s.create", "s.start", "s.update", "s.late", "s.pause"}));
    calls->clear();
    hidden->SetActive(true);
    EXPECT_EQ(*calls, (std::vector<std::string>{"h.create"}));
    f.rt.Frame(0.1);
    EXPECT_EQ(*calls, (std::vector<std::string>{"h.create", "h.start", "h.update", "s.update", "h.late", "s.late"}));
    // A disabled component gets no frames but stays alive.
    calls->clear();
    hidden->GetComponent<Recorder>()->enabled = false;
    f.rt.Frame(0.1);
    EXPECT_EQ(*calls, (std::vector<std::string>{"s.update", "s.late"}));
}

// The frame keeps its walk over the trees while they keep their shape: every change of shape
// between frames, and one made by a component during the update, must reach the next walk.
TEST(Lifecycle, ChangesOfTheTreesReachTheNextWalk) {
    auto calls = std::make_shared<std::vector<std::string>>();
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* off = nullptr;
    SceneFixture f([&](Runtime& r) {
        a = r.CreateObject("a");
        AddRecorder(a, calls, "a");
        b = r.CreateObject("b");
        AddRecorder(b, calls, "b");
        off = r.CreateObject("off");
        off->SetActive(false);
    });
    f.rt.Frame(0.1);
    f.rt.Frame(0.1);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> next;
    };
    const std::vector<Step> steps{
        {"b moved under an inactive parent", [&] { b->transform().SetParent(&off->transform()); },
         {"a.update", "a.late"}},
        {"the parent shown", [&] { off->SetActive(true); }, {"a.update", "b.update", "a.late", "b.late"}},
        {"a component added to a", [&] { AddRecorder(a, calls, "a2"); },
         {"a2.start", "a.update", "a2.update", "b.update", "a.late", "a2.late", "b.late"}},
        {"a hidden", [&] { a->SetActive(false); }, {"b.update", "b.late"}},
        {"a shown again by b's update: late updates only, the updates were walked before",
         [&] { b->AddComponent<Shower>()->target = Handle<GameObject>(a); },
         {"b.update", "a.late", "a2.late", "b.late"}},
    };
    for (const Step& step : steps) {
        step.change();
        calls->clear();
        f.rt.Frame(0.1);
        std::erase_if(*calls, [](const std::string& c) { return c.ends_with(".create"); });
        EXPECT_EQ(*calls, step.next) << step.what;
    }
}

// A handle to a destroyed object must read as missing and never touch freed memory (this test
// also runs under AddressSanitizer in the debug preset).
TEST(Handles, ReportDestroyedTargetsAsMissing) {
    Runtime rt{Services{}};
    rt.RegisterScene("s", [](Runtime& r, Scene&) { r.CreateObject("x"); });
    rt.LoadSceneAsync("s", LoadSceneMode::Single);
    rt.Frame(0.1);
    GameObject* x = rt.Find("x");
    Handle<GameObject> h = x;
    Handle<Holder> hc = x->AddComponent<Holder>();
    ASSERT_TRUE(h);
    rt.Destroy(x);
    EXPECT_TRUE(h) << "destroy is deferred to the end of the frame";
    rt.Frame(0.1);
    EXPECT_FALSE(h);
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(hc.Get(), nullptr);
    // A new object that reuses the freed slot is not reached through the old handle.
    GameObject* y = rt.CreateObject("y");
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_NE(Handle<GameObject>(y).Get(), nullptr);

    // Destroying a component alone leaves the object.
    Handle<Holder> alone = y->AddComponent<Holder>();
    rt.Destroy(alone.Get());
    rt.Frame(0.1);
    EXPECT_FALSE(alone);
    EXPECT_EQ(y->GetComponent<Holder>(), nullptr);
    EXPECT_NE(rt.Find("y"), nullptr);
}

TEST(Handles, ObjectsOfAnUnloadedSceneAreMissing) {
    Runtime rt{Services{}};
    rt.RegisterScene("one", [](Runtime& r, Scene&) { r.CreateObject("x"); });
    rt.RegisterScene("two", [](Runtime& r, Scene&) { r.CreateObject("y"); });
    rt.LoadSceneAsync("one", LoadSceneMode::Single);
    rt.Frame(0.1);
    Handle<GameObject> x = rt.Find("x");
    rt.LoadSceneAsync("two", LoadSceneMode::Single);
    rt.Frame(0.1);
    rt.Frame(0.1);
    EXPECT_FALSE(x);
    EXPECT_NE(rt.Find("y"), nullptr);
}

// A copy must be deep: its own components and children, and handles that pointed inside the
// template must point inside the copy (not back at the template).
TEST(Templates, CopiesAreDeepAndInternalHandlesPointIntoTheCopy) {
    Runtime rt{Services{}};
    GameObject* templ = rt.resources().CreateTemplate("T/Thing", "Thing");
    templ->tag = "Item";
    templ->transform().localPosition = {1, 2, 3};
    GameObject* part = rt.CreateObject("Part", &templ->transform());
    part->transform().localPosition = {0, 1, 0};
    auto* holder = templ->AddComponent<Holder>();
    holder->value = 7;
    holder->target = part;
    GameObject* outside = rt.CreateObject("Outside");
    auto* rec = part->AddComponent<Recorder>();
    holder->recorder = rec;
    auto* partHolder = part->AddComponent<Holder>();
    partHolder->target = outside;

    rt.RegisterScene("s", [](Runtime&, Scene&) {});
    rt.LoadSceneAsync("s", LoadSceneMode::Single);
    rt.Frame(0.1);
    GameObject* copy = rt.Instantiate(*rt.resources().LoadTemplate("T/Thing"));
    ASSERT_NE(copy, templ);
    EXPECT_EQ(copy->tag, "Item");
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject* copiedPart = copy->transform().GetChild(0)->gameObject();
    EXPECT_NE(copiedPart, part);
    EXPECT_EQ(copiedPart->transform().position(), (Vector3{1, 3, 3}));
    auto* copiedHolder = copy->GetComponent<Holder>();
    ASSERT_NE(copiedHolder, nullptr);
    EXPECT_NE(copiedHolder, holder);
    EXPECT_EQ(copiedHolder->value, 7);
    EXPECT_EQ(copiedHolder->target.Get(), copiedPart);
    EXPECT_EQ(copiedHolder->recorder.Get(), copiedPart->GetComponent<Recorder>());
    // A handle to something outside the template keeps pointing there.
    EXPECT_EQ(copiedPart->GetComponent<Holder>()->target.Get(), outside);
    // The template itself is untouched.
    EXPECT_EQ(holder->target.Get(), part);
    EXPECT_EQ(templ->scene()->isLoaded(), false);
}

TEST(Transforms, WorldAndLocalPlacementFollowTheParent) {
    Runtime rt{Services{}};
    GameObject* parent = rt.CreateObject("p");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().SetEulerAngles({0, 90, 0});
    parent->transform().localScale = {2, 2, 2};
    GameObject* child = rt.CreateObject("c", &parent->transform());
    child->transform().localPosition = {0, 0, 1};
    Vector3 w = child->transform().position();
    EXPECT_NEAR(w.x, 12, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
    // Reparenting with world placement kept.
    child->transform().SetParent(nullptr, true);
    EXPECT_NEAR(child->transform().localPosition.x, 12, 1e-5);
    EXPECT_NEAR(child->transform().localScale.x, 2, 1e-5);
    // A parent inside the object's own subtree is refused.
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_FALSE(parent->transform().SetParent(&child->transform()));
    EXPECT_EQ(parent->transform().parent(), nullptr);
}

// Windows find the parts of their rows by child paths ("button/point"): a path walks direct
// children only, so a same-named object deeper down is never taken for the one asked for.
TEST(Transforms, FindTakesANameDepthFirstOrAPathOfDirectChildren) {
    Runtime rt{Services{}};
    GameObject* row = rt.CreateObject("row");
    GameObject* button = rt.CreateObject("button", &row->transform());
    GameObject* point = rt.CreateObject("point", &button->transform());
    GameObject* icon = rt.CreateObject("icon", &row->transform());
    GameObject* deepPoint = rt.CreateObject("point", &icon->transform());
    struct Case {
        const char* name;
        GameObject* expected;
    } cases[] = {
        {"point", point},  // depth-first: under "button", the first child
        {"button/point", point},
        {"icon/point", deepPoint},
        {"icon", icon},
        {"point/button", nullptr},
        {"button/missing", nullptr},
        {"button/", nullptr},
        {"/button", nullptr},
        {"button//point", nullptr},
    };
    for (const auto& c : cases) {
        Transform* found = row->transform().Find(c.name);
        EXPECT_EQ(found ? found->gameObject() : nullptr, c.expected) << c.name;
    }
}
