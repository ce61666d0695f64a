// Animators and particle systems as the character and field objects drive them: integer
// "state" parameters switch states, and the pick-up completes when the state's normalised time
// reaches 1.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace Engine;

namespace {

// idle (2 s, looping) <-> walk (1 s, looping) <-> pick (0.5 s), all by "state" from any state;
// "done" (0.25 s) follows pick by exit time while state stays 2 and "chain" is 1.
std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"state", 0}, {"chain", 0}};
    AnimatorLayer l;
    l.states = {{"idle", 2, 1, true, {}}, {"walk", 1, 1, true, {}}, {"pick", 0.5f, 1, false, {}}, {"done", 0.25f, 1, false, {}}};
    l.defaultState = "idle";
    using M = AnimatorCondition::Mode;
    l.transitions = {
        {"pick", "done", {{"chain", M::Equals, 1}}, true, 1, false},
        {"", "idle", {{"state", M::Equals, 0}}, false, 1, false},
        {"", "walk", {{"state", M::Equals, 1}}, false, 1, false},
        {"", "pick", {{"state", M::Equals, 2}, {"chain", M::Less, 1}}, false, 1, false},
    };
    c->layers.push_back(l);
    return c;
}

struct AnimatorScene {
    Runtime rt{Services{}};
    Animator* animator = nullptr;
    AnimatorScene() {
        rt.RegisterScene("s", [this](Runtime& r, Scene&) {
            animator = r.CreateObject("chara")->AddComponent<Animator>();
            animator->controller = Controller();
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(0);
    }
    AnimatorStateInfo Info() const { return animator->GetCurrentAnimatorStateInfo(0); }
};

}  // namespace

TEST(Animator, IntegerParametersDriveTransitionsAndNormalisedTimeGrowsPastOne) {
    AnimatorScene s;
    EXPECT_EQ(s.Info().name, "idle");
    struct Step {
        int state;
        double seconds;
        const char* expectState;
        float expectNormalized;
    };
    // Each row sets "state", runs one frame and reads layer 0. A transition's new state starts
    // at 0 in the frame it is taken.
    const Step steps[] = {
        {0, 1.0, "idle", 0.5f},   // idle plays on: 1 s of 2 s
        {1, 0.1, "walk", 0.0f},   // switch
        {1, 0.25, "walk", 0.25f}, // setting the same value again does not restart the state
        {1, 1.0, "walk", 1.25f},  // looping states count on past 1
        {2, 0.1, "pick", 0.0f},
        {2, 0.25, "pick", 0.5f},
        {2, 0.25, "pick", 1.0f},  // the pick-up has played once
        {2, 0.25, "pick", 1.5f},  // a non-looping state's time keeps growing
        {0, 0.1, "idle", 0.0f},
    };
    for (const auto& st : steps) {
        s.animator->SetInteger("state", st.state);
        s.rt.Frame(st.seconds);
        SCOPED_TRACE(std::string("state ") + std::to_string(st.state) + " for " + std::to_string(st.seconds) + " s");
        EXPECT_EQ(s.Info().name, st.expectState);
        EXPECT_NEAR(s.Info().normalizedTime, st.expectNormalized, 1e-4f);
    }
    EXPECT_EQ(s.animator->GetInteger("state"), 0);
}

TEST(Animator, ExitTimesSpeedPlayAndUnknownNamesBehaveAsDocumented) {
    AnimatorScene s;
    s.animator->SetInteger("state", 2);
    s.rt.Frame(0.1);
    ASSERT_EQ(s.Info().name, "pick");
    s.animator->SetInteger("chain", 1);
    s.rt.Frame(0.25);  // 0.5 of pick: the exit time is not reached
    EXPECT_EQ(s.Info().name, "pick");
    s.rt.Frame(0.25);  // 1.0: leaves for "done"
    EXPECT_EQ(s.Info().name, "done");
    // Speed scales the state's time; a zero frame moves nothing.
    s.animator->speed = 2;
    s.rt.Frame(0.0625);
    EXPECT_NEAR(s.Info().normalizedTime, 0.5f, 1e-4f);
    s.rt.Frame(0);
    EXPECT_NEAR(s.Info().normalizedTime, 0.5f, 1e-4f);

    s.animator->Play("walk", 0, 0.5f);
    EXPECT_EQ(s.Info().name, "walk");
    EXPECT_NEAR(s.Info().normalizedTime, 0.5f, 1e-4f);

    LogCapture log;
    s.animator->SetInteger("speed", 3);
    s.animator->Play("run");
    EXPECT_TRUE(log.Contains("no parameter \"speed\"", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("no state \"run\"", LogLevel::Warning));
    EXPECT_EQ(s.Info().name, "walk");
    EXPECT_TRUE(s.animator->GetCurrentAnimatorStateInfo(1).name.empty());
}

// Events drive the footstep dust: each must fire once per pass of its point, also across a
// long frame that covers several cycles of a looping state.
TEST(Animator, EventsFireOncePerCycleCrossed) {
    Runtime rt{Services{}};
    int steps = 0;
    auto c = std::make_shared<AnimatorController>();
    AnimatorLayer l;
    l.states = {{"walk", 1, 1, true, {{0.5f, [&steps](Animator&) { ++steps; }}}}};
    c->layers.push_back(l);
    Animator* a = rt.CreateObject("a")->AddComponent<Animator>();
    a->controller = c;
    rt.Frame(0.4);
    EXPECT_EQ(steps, 0);
    rt.Frame(0.1);  // reaches 0.5 exactly: waits for the next step
    EXPECT_EQ(steps, 0);
    rt.Frame(0.1);
    EXPECT_EQ(steps, 1);
    rt.Frame(2.0);  // 0.6 -> 2.6 passes 1.5 and 2.5
    EXPECT_EQ(steps, 3);
}

TEST(ParticleSystem, StartsStopsAndRunsOut) {
    Runtime rt{Services{}};
    GameObject* o = rt.CreateObject("dust");
    auto* p = o->AddComponent<ParticleSystem>();
    EXPECT_TRUE(p->isPlaying()) << "playOnAwake";
    p->Stop();
    p->emissionRate = 10;
    p->startLifetime = 1;
    rt.Frame(0.5);
    EXPECT_EQ(p->particleCount(), 0);
    p->Play();
    rt.Frame(0.5);
    EXPECT_EQ(p->particleCount(), 5);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->IsAlive());
    rt.Frame(1.0);
    EXPECT_FALSE(p->IsAlive());

    p->loop = false;
    p->duration = 0.3f;
    p->Play();
    rt.Frame(0.5);
    EXPECT_FALSE(p->isPlaying()) << "a one-shot system stops after its duration";
    EXPECT_EQ(p->particleCount(), 3);
}

// Guards against particles drawn somewhere other than where they were emitted, flying the wrong
// way, looking the same all their life, or differing between two runs of one seed: a burst is
// born at once at the emitter's world position (within its radius), moves at its speed inside
// its spread, falls with gravity, and runs its colour and size from start to end.
TEST(ParticleSystem, BurstsFlyFromTheEmitterAndChangeLookOverTheirLife) {
    auto run = [](float spread, float gravity) {
        Runtime rt{Services{}};
        GameObject* o = rt.CreateObject("sparkle");
        o->transform().localPosition = {3, 1, -2};
        auto* p = o->AddComponent<ParticleSystem>();
        p->Stop();
        p->Clear();
        p->emissionRate = 0;
        p->burstCount = 50;
        p->startLifetime = 2;
        p->startSpeed = 2;
        p->shapeRadius = 0.5f;
        p->spread = spread;
        p->gravity = gravity;
        p->Play();
        EXPECT_EQ(p->particleCount(), 50) << "a burst is born when Play starts";
        for (const auto& q : p->Particles())
            EXPECT_LE((q.position - Vector3{3, 1, -2}).magnitude(), 0.5f + 1e-5f) << "born within the radius";
        rt.Frame(0.5);
        std::vector<ParticleSystem::Particle> out = p->Particles();
        return out;
    };
    struct Case {
        const char* name;
        float spread, gravity;
        float minHeight;  // of the speed's upward part after half a second, at the least
    };
    const Case cases[] = {
        {"straight up", 0, 0, 2 - 1e-4f},
        {"the upper half", 90, 0, 0},
        {"every way", 180, 0, -2},
        {"straight up, falling back", 0, 4, 2 - 4 * 0.5f - 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto particles = run(c.spread, c.gravity);
        ASSERT_EQ(particles.size(), 50u);
        bool anyDown = false;
        for (const auto& q : particles) {
            EXPECT_FLOAT_EQ(q.age, 0.5f);
            EXPECT_GE(q.velocity.y, c.minHeight - 1e-4f);
            anyDown = anyDown || q.velocity.y < -0.5f;
            if (c.gravity == 0) {
                EXPECT_NEAR(q.velocity.magnitude(), 2, 1e-4f);
            }
        }
        if (c.spread == 180) {
            EXPECT_TRUE(anyDown) << "every way includes downwards";
        }
        const auto again = run(c.spread, c.gravity);
        for (size_t i = 0; i < particles.size(); ++i)
            EXPECT_EQ(particles[i].position, again[i].position) << "the same seed, the same particles";
    }

    ParticleSystem look;
    look.startColor = {1, 0.5f, 0, 1};
    look.endColor = {0, 0.5f, 1, 0};
    look.startSize = 0.4f;
    look.endSize = 0;
    EXPECT_EQ(look.ColorAt(0), look.startColor);
    EXPECT_EQ(look.ColorAt(1), look.endColor);
    EXPECT_EQ(look.ColorAt(0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(look.SizeAt(0.25f), 0.3f);
}
