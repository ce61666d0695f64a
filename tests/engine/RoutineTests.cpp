// Routines: the waits resume at the right frame, game time and real time differ under a time
// scale, nesting runs the inner routine first, and a routine ends with its component.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace {

struct Trace {
    std::vector<std::string> events;
};

class Runner : public Behaviour<Runner> {
public:
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
    void Note(const std::string& e) {
        trace->events.push_back(e + "@" + std::to_string(Time::frameCount));
    }
    Routine WaitBoth() {
        Note("begin");
        co_await Wait::NextFrame();
        Note("next");
        co_await Wait::EndOfFrame();
        Note("end-of-frame");
        co_await Inner();
        Note("after-inner");
    }
    Routine Inner() {
        Note("inner");
        co_await Wait::NextFrame();
        Note("inner-next");
    }
    Routine GameTime(double s) {
        co_await Wait::Seconds(s);
        Note("game");
    }
    Routine RealTime(double s) {
        co_await Wait::RealSeconds(s);
        Note("real");
    }
    Routine UntilFlag(const bool* flag) {
        auto raised = [flag] { return *flag; };
        co_await Wait::Until(raised);
        Note("flag");
    }
    Routine Forever() {
        while (true) {
            co_await Wait::NextFrame();
            Note("tick");
        }
    }

protected:
    void OnLateUpdate() override { Note("late"); }
};

struct Fixture {
    Runtime rt{Services{}};
    Runner* runner;
    Fixture() { runner = rt.CreateObject("r")->AddComponent<Runner>(); }
    std::vector<std::string>& events() { return runner->trace->events; }
};

}  // namespace

TEST(Routines, WaitsResumeInTheRightPhaseAndNestedRoutinesRunFirst) {
    Fixture f;
    f.rt.Frame(0.1);  // frame 1: the runner starts
    f.events().clear();
    f.runner->StartRoutine(f.runner->WaitBoth());
    f.rt.Frame(0.1);  // frame 2
    f.rt.Frame(0.1);  // frame 3
    f.rt.Frame(0.1);  // frame 4
    EXPECT_EQ(f.events(), (std::vector<std::string>{"begin@1", "next@2", "late@2", "end-of-frame@2", "inner@2",
                                                    "inner-next@3", "after-inner@3", "late@3", "late@4"}));
    EXPECT_EQ(f.rt.RoutineCount(), 0u);
}

// The title hold counts real time: with the time scale at 0 a game-time wait never ends while a
// real-time wait ends on time.
TEST(Routines, RealTimeWaitsIgnoreTheTimeScale) {
    Fixture f;
    f.rt.Frame(0.1);
    f.events().clear();
    Time::timeScale = 0;
    f.runner->StartRoutine(f.runner->GameTime(1.0));
    f.runner->StartRoutine(f.runner->RealTime(1.0));
    for (int i = 0; i < 30; ++i) f.rt.Frame(0.1);
    EXPECT_NE(std::find(f.events().begin(), f.events().end(), "real@11"), f.events().end());
    EXPECT_EQ(std::count_if(f.events().begin(), f.events().end(), [](auto& e) { return e.rfind("game", 0) == 0; }), 0);
    // Half speed: a game second takes two real seconds.
    Time::timeScale = 0.5;
    double start = Time::realtimeSinceStartup;
    auto gameDone = [&] {
        return std::any_of(f.events().begin(), f.events().end(), [](auto& e) { return e.rfind("game", 0) == 0; });
    };
    for (int i = 0; i < 30 && !gameDone(); ++i) f.rt.Frame(0.1);
    // No game time passed while the scale was 0: the game second still lies ahead, two real seconds.
    ASSERT_TRUE(gameDone());
    EXPECT_NEAR(Time::realtimeSinceStartup - start, 2.0, 1e-9);
}

TEST(Routines, UntilIsTestedOncePerFrame) {
    Fixture f;
    f.rt.Frame(0.1);
    f.events().clear();
    bool flag = true;  // already true: still waits for the next frame, like every wait
    f.runner->StartRoutine(f.runner->UntilFlag(&flag));
    EXPECT_TRUE(f.events().empty());
    f.rt.Frame(0.1);
    EXPECT_EQ(f.events().front(), "flag@2");
}

TEST(Routines, EndWithTheirComponentOrWhenTheObjectIsDeactivated) {
    Fixture f;
    f.rt.Frame(0.1);
    f.runner->StartRoutine(f.runner->Forever());
    f.rt.Frame(0.1);
    EXPECT_EQ(f.rt.RoutineCount(), 1u);
    f.runner->gameObject()->SetActive(false);
    EXPECT_EQ(f.rt.RoutineCount(), 1u);
    f.rt.Frame(0.1);
    EXPECT_EQ(f.rt.RoutineCount(), 0u);
    f.runner->gameObject()->SetActive(true);

    auto trace = f.runner->trace;
    f.runner->StartRoutine(f.runner->Forever());
    f.rt.Destroy(f.runner->gameObject());
    f.rt.Frame(0.1);  // ticks once more: destroy happens at the end of this frame
    size_t before = trace->events.size();
    f.rt.Frame(0.1);
    f.rt.Frame(0.1);
    EXPECT_EQ(trace->events.size(), before) << "a routine of a destroyed component must never resume";
    EXPECT_EQ(f.rt.RoutineCount(), 0u);
}

TEST(Routines, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    Fixture f;
    f.rt.Frame(0.1);
    f.runner->gameObject()->SetActive(false);
    LogCapture log;
    EXPECT_FALSE(f.runner->StartRoutine(f.runner->Forever()));
    EXPECT_EQ(f.rt.RoutineCount(), 0u);
    EXPECT_TRUE(log.Contains("its object is inactive", LogLevel::Error));
}
