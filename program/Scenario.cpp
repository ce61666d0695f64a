/*
 * Plays a JSON Lines script against a live app and prints what the dump steps ask for. RunScenario
 * parses every line before the app exists, then hands the steps one by one to Runner, which owns
 * the app and turns them into clock changes, injected input, frames or dumps. Frames go through a
 * ScriptFront, so the same steps run headless or in a window. Steps that fail throw ScriptError or
 * FrontClosed up to RunScenario, which adds the script line number and picks the exit status.
 */
#include "program/Scenario.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <chrono>
#include <vector>

#include "records/LocalDataCreater.h"
#include "records/RecordJson.h"
#include "program/App.h"
#include "program/PresentSteps.h"
#include "program/ScenarioSteps.h"
#include "deco/DecoManager.h"
#include "engine/services/backend/BackendSystem.h"
#include "online/AppManager.h"
#include "camp/CampManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Input.h"
#include "field/CameraManager.h"
#include "field/ItemSprite.h"
#include "engine/render/RenderSettings.h"
#include "field/PlayerControl.h"
#include "field/SettingLight.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"

namespace Velbrook::Cli {

namespace {

using nlohmann::json;

// Thrown for a step that cannot be carried out, and for a script line that is no step. The message
// leaves out the line number, which RunScenario knows and puts in front.
struct ScriptError {
    std::string message;
};

// The window was closed under the script: the run ends there, short of its steps.
struct FrontClosed {};

// The front for callers that give none: frames go to the app's own front end, pictures to the
// PictureWriter. It borrows the app from Attach until Detach, so Step and Screenshot need an
// attached app. Step reports true each time, so FrontClosed cannot arise from it.
class HeadlessFrontForScript final : public ScriptFront {
public:
    explicit HeadlessFrontForScript(PictureWriter picture) : picture(std::move(picture)) {}
    Engine::Result<void> Attach(App& a) override {
        app = &a;
        return {};
    }
    void Detach() override { app = nullptr; }
    bool Step(double seconds) override {
        app->front().Step(seconds);
        return true;
    }
    Engine::Result<void> Screenshot(const std::string& path) override {
        // Calling an empty std::function throws, so testing it first turns a missing picture
        // writer into an ordinary error that is reported with its script line.
        if (!picture) return Engine::Fail("this build has no desktop front end to draw with");
        return picture(app->runtime(), path);
    }

private:
    PictureWriter picture;
    App* app = nullptr;
};

std::string JsonString(const std::string& s) { return json(s).dump(); }

// Gives the [x,y,z] shape that Vec3 reads, so a dumped position can serve as the "world" of a
// later tap.
std::string Vec(Engine::Vector3 v) {
    return "[" + FormatSingle(v.x) + "," + FormatSingle(v.y) + "," + FormatSingle(v.z) + "]";
}

// Strips line ends from the back, in any mix and number, and leaves spaces alone. Dump relies on
// it to set a record inside its own one-line object.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Owns the app of a run and carries out the steps in the order Run is called. Start must succeed
// before Run, because the steps use the app without testing for it. RunScenario stops at the first
// exception, so no step meets the gap that a failed restart leaves.
class Runner {
public:
    Runner(const Options& o, std::ostream& out, ScriptFront& front) : options(o), out(out), front(front) {}
    ~Runner() { Close(); }

    Engine::Result<void> Start() {
        auto created = App::Create(options, true);
        if (!created) return Engine::Fail(created.error());
        app = std::move(created.value());
        // When the front refuses the app, the app is released here, so the later Close finds none
        // and does not call Detach.
        if (auto attached = front.Attach(*app); !attached) {
            app.reset();
            return Engine::Fail(attached.error());
        }
        return {};
    }

    void Run(const json& step) {
        const std::string op = Get<std::string>(step, "op");
        if (op == "frames") {
            int n = Get<int>(step, "n");
            double dt = step.contains("dt") ? Get<double>(step, "dt") : 1.0 / 60;
            // n = 0 is valid and runs nothing. Without "dt" a frame lasts 1/60 s, so n = 90 makes
            // up 1.5 s.
            if (n < 0 || dt <= 0 || dt > 3600) throw ScriptError{"frames needs n >= 0 and 0 < dt <= 3600"};
            RunFrames(n, dt);
        } else if (op == "seconds") {
            double s = Get<double>(step, "s");
            if (s < 0) throw ScriptError{"seconds needs s >= 0"};
            // Game time: frames of the default duration until s seconds of game time have passed.
            double target = Engine::Time::time + s;
            const double dt = 1.0 / 60;
            // The loop below ends only when game time reaches the target; with a time scale of 0
            // it would stand still and the script would hang. The 1e-9 of slack absorbs rounding:
            // for s = 1, sixty additions of 1/60 may stop a hair short of the target, and without
            // the slack a 61st frame would run.
            if (Engine::Time::timeScale <= 0) throw ScriptError{"seconds cannot pass with a time scale of 0"};
            while (Engine::Time::time + 1e-9 < target) Step(dt);
        } else if (op == "clock") {
            auto t = Engine::ParseLocal(Get<std::string>(step, "local"));
            if (!t) throw ScriptError{t.error()};
            app->clock()->Set(*t);
        } else if (op == "advance_clock") {
            app->clock()->Advance(Get<double>(step, "s"));
        } else if (op == "pause") {
            app->runtime().SetPaused(true);
        } else if (op == "resume") {
            app->runtime().SetPaused(false);
        } else if (op == "restart") {
            Restart();
        } else if (op == "dump") {
            Dump(step);
        } else if (op == "tap") {
            Tap(step);
        } else if (op == "touch") {
            Touch(step);
        } else if (op == "hour") {
            Hour(step);
        } else if (op == "click") {
            // Click is a free function and runs its frames through this callback, so a window
            // closed in the middle of a click still ends the run as FrontClosed.
            auto clicked = Click(app->runtime(), Get<std::string>(step, "path"), [&](int n) { RunFrames(n, 1.0 / 60); });
            if (!clicked) throw ScriptError{"click: " + clicked.error()};
        } else if (op == "type") {
            auto typed = Type(Get<std::string>(step, "text"));
            if (!typed) throw ScriptError{"type: " + typed.error()};
        } else if (op == "key") {
            auto pressed = Key(Get<std::string>(step, "key"));
            if (!pressed) throw ScriptError{"key: " + pressed.error()};
        } else if (op == "pref") {
            Pref(step);
        } else if (op == "levelup") {
            LevelUp(Get<std::string>(step, "type"));
        } else if (op == "sleep") {
            const double s = Get<double>(step, "s");
            if (s < 0 || s > 60) throw ScriptError{"sleep needs 0 <= s <= 60"};
            // Real time: the thread sleeps and no frame runs, unlike "seconds", which counts game
            // time and runs frames until it has passed.
            std::this_thread::sleep_for(std::chrono::duration<double>(s));
        } else if (op == "drain") {
            Drain(step.contains("s") ? Get<double>(step, "s") : 10.0);
        } else if (op == "screenshot") {
            auto written = front.Screenshot(Get<std::string>(step, "file"));
            if (!written) throw ScriptError{"screenshot: " + written.error()};
        } else {
            throw ScriptError{"unknown op \"" + op + "\""};
        }
    }

private:
    void Step(double seconds) {
        // All frames of a script pass through here. The exception unwinds whatever step is under
        // way, even from inside Click or Drain, and RunScenario turns it into exit status 1.
        if (!front.Step(seconds)) throw FrontClosed{};
    }
    void RunFrames(int n, double seconds) {
        for (int i = 0; i < n; ++i) Step(seconds);
    }
    // Detach comes before the reset because a front may hold a pointer to the app, as the headless
    // one does. Without an app this does nothing, so the destructor can call it after a failed
    // start.
    void Close() {
        if (!app) return;
        front.Detach();
        app.reset();
    }

    template <class T>
    static T Get(const json& step, const char* key) {
        // A missing key and a wrong type get separate messages. The library's exception is caught
        // because RunScenario handles only ScriptError and FrontClosed while steps run; anything
        // else would escape it.
        if (!step.contains(key)) throw ScriptError{std::string("missing \"") + key + "\""};
        try {
            return step.at(key).get<T>();
        } catch (const json::exception&) {
            throw ScriptError{std::string("\"") + key + "\" has the wrong type"};
        }
    }

    // A player closing the app: no pause event, so nothing is saved on the way out.
    void Restart() {
        // The clock goes away with the app, so its time is read before Close and set on the new
        // app before Attach, ahead of the first frame. A script that set the clock to 12:00 thus
        // still finds 12:00 after a restart. The old app is gone before the new one is created.
        Engine::SystemTime now = app->clock()->Now();
        Close();
        soundsSeen = 0;  // a new runtime records its sounds afresh
        auto created = App::Create(options, true);
        if (!created) throw ScriptError{"restart failed: " + created.error()};
        app = std::move(created.value());
        app->clock()->Set(now);
        if (auto attached = front.Attach(*app); !attached) throw ScriptError{"restart failed: " + attached.error()};
    }

    // For steps that need the game scene: the result is never null, since a missing manager ends
    // the step with a ScriptError. The pointer is borrowed from the runtime, so look it up again
    // in each step; a restart replaces the whole runtime.
    GameManager* Game() {
        GameManager* gm = app->runtime().FindObjectOfType<GameManager>();
        if (!gm) throw ScriptError{"the game scene is not running"};
        return gm;
    }

    // Each kind answers with one line holding one JSON object, so a reader can take the output
    // line by line. An unknown kind throws before anything is written.
    void Dump(const json& step) {
        const std::string what = Get<std::string>(step, "what");
        if (what == "record") {
            GameManager* gm = Game();
            out << "{\"record\":" << (gm->playerData ? Trim(ToCanonicalJson(*gm->playerData)) : "null") << "}\n";
        } else if (what == "saved") {
            // Reads what the preferences store holds, not the live record that "record" prints, so
            // the two can differ while changes are unsaved. An unreadable save gives null with an
            // error, a missing one gives null alone.
            LocalDataCreater store(app->runtime().preferences());
            auto saved = store.TryLoad<PlayerData>(GameManager::kSaveKey);
            if (!saved)
                out << "{\"saved\":null,\"error\":" << JsonString(saved.error()) << "}\n";
            else if (!saved.value())
                out << "{\"saved\":null}\n";
            else
                out << "{\"saved\":" << Trim(ToCanonicalJson(*saved.value())) << "}\n";
        } else if (what == "log") {
            json lines = json::array();
            for (const auto& l : log.Lines()) lines.push_back(std::string(Engine::LogLevelName(l.level)) + ": " + l.text);
            // Emptied once copied, so each log dump starts where the previous one ended. The
            // capture belongs to Runner and not to the app, so a restart does not clear it.
            log.Clear();
            out << "{\"log\":" << lines.dump() << "}\n";
        } else if (what == "camp") {
            GameManager* gm = Game();
            std::ostringstream s;
            s << "{\"camp\":[";
            bool first = true;
            if (gm->CampManager)
                for (const auto& c : gm->CampManager->CampList) {
                    // Empty entries are left out, so the comma depends on whether something was
                    // written before and not on the place in the list.
                    if (!c) continue;
                    s << (first ? "" : ",") << "{\"type\":\"" << CampTypeName(c->type) << "\",\"uniqueID\":" << c->uniqueID
                      << ",\"level\":" << c->level << ",\"editPos\":" << Vec(c->editPos)
                      << ",\"editRotate\":" << FormatSingle(c->editRotate)
                      << ",\"position\":" << Vec(c->transform().position()) << "}";
                    first = false;
                }
            s << "]}\n";
            out << s.str();
        } else if (what == "deco") {
            DumpDeco();
        } else if (what == "account") {
            DumpAccount();
        } else if (what == "items") {
            DumpItems();
        } else if (what == "player") {
            DumpPlayer();
        } else if (what == "camera") {
            DumpCamera();
        } else if (what == "light") {
            DumpLight();
        } else if (what == "screen") {
            DumpScreen(Vec3(step, "world"));
        } else if (what == "ui") {
            out << DumpUi(app->runtime()) << "\n";
        } else if (what == "prefs") {
            // These two keys are printed as a length in place of their text; "saved" is the dump
            // that shows the record under the first.
            out << DumpPrefs(app->runtime().preferences(), {GameManager::kSaveKey, GameManager::kUnreadableKey}) << "\n";
        } else if (what == "presents") {
            out << DumpPresents(app->runtime()) << "\n";
        } else if (what == "sounds") {
            // DumpSounds moves soundsSeen to the end of the history, so the next dump begins with
            // the first sound not shown yet.
            out << DumpSounds(app->runtime(), soundsSeen) << "\n";
        } else if (what == "points") {
            out << "{\"points\":" << Game()->GetPoint() << "}\n";
        } else {
            throw ScriptError{"unknown dump \"" + what + "\""};
        }
        // Sends the line on at once, so a program reading through a pipe has its answer before
        // later steps run.
        out.flush();
    }

    // Takes exactly three numbers: [1,2] fails the size test, [1,"a",3] fails in the conversion,
    // and both end as a ScriptError that names the key.
    static Engine::Vector3 Vec3(const json& step, const char* key) {
        if (!step.contains(key) || !step[key].is_array() || step[key].size() != 3)
            throw ScriptError{std::string("\"") + key + "\" needs [x,y,z]"};
        try {
            return {step[key][0].get<float>(), step[key][1].get<float>(), step[key][2].get<float>()};
        } catch (const json::exception&) {
            throw ScriptError{std::string("\"") + key + "\" needs three numbers"};
        }
    }

    // A finger down and up again at the screen point where the main camera sees the world point;
    // runs the two frames the press and the release take.
    void Tap(const json& step) {
        Engine::Vector3 world = Vec3(step, "world");
        Engine::Camera* cam = Engine::Camera::main();
        if (!cam) throw ScriptError{"tap needs a main camera"};
        Engine::Vector3 screen = cam->WorldToScreenPoint(world);
        Engine::Vector2 at{screen.x, screen.y};
        // Both events are queued before a frame runs and share one point. The camera is asked only
        // once, so if it moves during the two frames the touch does not follow.
        Engine::Input::InjectPress(0, at);
        Engine::Input::InjectRelease(0, at);
        RunFrames(2, 1.0 / 60);
    }

    // One touch event at a screen point (pixels from the bottom-left corner), applied at the
    // next frame; frames are not run.
    void Touch(const json& step) {
        const std::string phase = Get<std::string>(step, "phase");
        if (!step.contains("screen") || !step["screen"].is_array() || step["screen"].size() != 2 ||
            !step["screen"][0].is_number() || !step["screen"][1].is_number())
            throw ScriptError{"touch needs \"screen\":[x,y]"};
        Engine::Vector2 at{step["screen"][0].get<float>(), step["screen"][1].get<float>()};
        // Finger 0 is also the one Tap and Click use, so a script that holds a touch while it taps
        // needs another number here.
        int finger = step.contains("finger") ? Get<int>(step, "finger") : 0;
        if (phase == "down") Engine::Input::InjectPress(finger, at);
        else if (phase == "move") Engine::Input::InjectMove(finger, at);
        else if (phase == "up") Engine::Input::InjectRelease(finger, at);
        else throw ScriptError{"touch phase is down, move or up"};
    }

    // Straight into the profile's store: before the first frame, the game reads it at start.
    void Pref(const json& step) {
        const std::string key = Get<std::string>(step, "key");
        const bool isInt = step.contains("int");
        // Equal answers mean both keys or neither: true == true when both are given, false ==
        // false when none is. Only a step with exactly one of them passes.
        if (isInt == step.contains("string")) throw ScriptError{"pref needs one of \"int\" and \"string\""};
        // The JSON reader would cut 1.5 to 1 and wrap integers past the 64-bit range.
        if (isInt && (!step["int"].is_number_integer() ||
                      (step["int"].is_number_unsigned() && step["int"].get<uint64_t>() > uint64_t{INT64_MAX})))
            throw ScriptError{"pref \"int\" needs a whole number within 64 bits"};
        Engine::PreferencesStore& prefs = app->runtime().preferences();
        const Engine::WriteStatus written =
            isInt ? prefs.SetInt(key, Get<int64_t>(step, "int")) : prefs.SetString(key, Get<std::string>(step, "string"));
        if (written != Engine::WriteStatus::Ok) throw ScriptError{"the preferences store refused " + key + ": " + prefs.refusal()};
    }

    // The lighting's test hour (0 follows the clock again), applied at once.
    void Hour(const json& step) {
        int h = Get<int>(step, "h");
        if (h < 0 || h > 23) throw ScriptError{"hour needs h from 0 to 23"};
        auto* light = app->runtime().FindObjectOfType<SettingLight>();
        if (!light) throw ScriptError{"the scene has no lighting"};
        // This step runs no frame, so the light is updated by hand, and only after the hour is
        // set; the other way round the update would still work with the old hour.
        light->TEST_HOUR = h;
        light->UpdateLight();
    }

    static std::string Colour(const Engine::Color& c) {
        return "[" + FormatSingle(c.r) + "," + FormatSingle(c.g) + "," + FormatSingle(c.b) + "," + FormatSingle(c.a) + "]";
    }

    // Gives the place of an item in ItemList, the same number DumpItems prints as "index", so a
    // player's target can be found in an items dump. Items are compared by identity, and one that
    // is not in the list gives -1.
    int ItemIndex(GameManager* gm, const ItemSprite* item) {
        for (size_t i = 0; i < gm->ItemList.size(); ++i)
            if (gm->ItemList[i].Get() == item) return static_cast<int>(i);
        return -1;
    }

    void DumpItems() {
        GameManager* gm = Game();
        std::ostringstream s;
        s << "{\"items\":[";
        for (size_t i = 0; i < gm->ItemList.size(); ++i) {
            ItemSprite* item = gm->ItemList[i].Get();
            if (!item) continue;
            s << (i ? "," : "") << "{\"index\":" << i << ",\"itemMasterID\":" << item->itemMasterID
              << ",\"position\":" << Vec(item->transform().position()) << ",\"shown\":" << (item->IsEnable() ? "true" : "false")
              << ",\"waiting\":" << (item->IsDelay ? "true" : "false") << ",\"once\":" << (item->once ? "true" : "false") << "}";
        }
        s << "]}\n";
        out << s.str();
    }

    void DumpPlayer() {
        GameManager* gm = Game();
        auto* player = app->runtime().FindObjectOfType<PlayerControl>();
        if (!player) throw ScriptError{"the scene has no character"};
        // Having no target and having one outside ItemList both become -1 here and print as null.
        int target = player->targetItem ? ItemIndex(gm, player->targetItem.Get()) : -1;
        out << "{\"player\":{\"position\":" << Vec(player->transform().position())
            << ",\"state\":" << (player->animator ? player->animator->GetInteger("state") : 0)
            << ",\"target\":" << (target >= 0 ? std::to_string(target) : "null") << "}}\n";
    }

    void DumpCamera() {
        GameManager* gm = Game();
        CameraManager* cm = gm->CameraManager.Get();
        if (!cm || !cm->Camera()) throw ScriptError{"the scene has no camera manager"};
        // Indexed by the numeric value of cm->state, so the names must stay in the order of that
        // enum, and a state added there needs its name here.
        static const char* const names[] = {"Normal", "Move", "EditMove", "Edit"};
        const Engine::Camera& cam = *cm->Camera();
        out << "{\"camera\":{\"state\":\"" << names[static_cast<int>(cm->state)]
            << "\",\"position\":" << Vec(cam.transform().position())
            << ",\"orthographic\":" << (cam.orthographic ? "true" : "false")
            << ",\"fieldOfView\":" << FormatSingle(cam.fieldOfView) << "}}\n";
    }

    // Where the main camera shows a world point, in screen pixels; null for a point behind the
    // camera, which it does not show (a perspective projection would mirror it through the
    // centre).
    void DumpScreen(Engine::Vector3 world) {
        Engine::Camera* cam = Engine::Camera::main();
        if (!cam) throw ScriptError{"dump screen needs a main camera"};
        const Engine::Vector3 s = cam->WorldToScreenPoint(world);
        if (s.z <= 0) {
            out << "{\"screen\":null}\n";
            return;
        }
        out << "{\"screen\":[" << FormatSingle(s.x) << "," << FormatSingle(s.y) << "]}\n";
    }

    void DumpLight() {
        auto* light = app->runtime().FindObjectOfType<SettingLight>();
        if (!light) throw ScriptError{"the scene has no lighting"};
        // An empty slot or a missing light prints as null. The fog colour comes from the global
        // render settings, so it is the value in effect, whoever set it.
        out << "{\"light\":{\"slot\":" << (light->appliedSlot ? std::to_string(*light->appliedSlot) : "null")
            << ",\"lightColor\":" << (light->light_ ? Colour(light->light_->color) : "null")
            << ",\"fogColor\":" << Colour(Engine::RenderSettings::Get().fogColor) << "}}\n";
    }

    void LevelUp(const std::string& type) {
        CampType t;
        if (type == "Chest") t = CampType::Chest;
        else if (type == "Goods") t = CampType::Goods;
        else if (type == "Oar") t = CampType::Oar;
        else throw ScriptError{"levelup needs type Chest, Goods or Oar"};
        GameManager* gm = Game();
        if (!gm->CampManager) throw ScriptError{"the game scene has no camp"};
        // When the camp manager has no camp of that type, the step passes without effect.
        if (CampBace* camp = gm->CampManager->GetCamp(t)) camp->LevelUp();
    }

    // Frames of the default duration until no backend request waits for its completion; the
    // server answers in real time, so the limit is real time too.
    void Drain(double seconds) {
        if (seconds <= 0) throw ScriptError{"drain needs s > 0"};
        Engine::BackendSystem& backend = app->runtime().System<Engine::BackendSystem>();
        // The steady clock is not moved by changes to the system time or by the script's own clock
        // steps. Game time can run far ahead of it: a turn of the loop takes at least 1 ms but
        // adds 1/60 s, so a limit of 10 s allows up to 10,000 turns, about 167 s of frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // With nothing in flight the loop is skipped and no frame runs, so a drain that has
        // nothing to wait for leaves game time as it was.
        while (backend.InFlight() > 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw ScriptError{"drain: " + std::to_string(backend.InFlight()) + " backend requests still in flight after " +
                                  FormatSingle(static_cast<float>(seconds)) + " s"};
            Step(1.0 / 60);
            // The requests run on the client's own thread: give it the time a frame would take.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void DumpAccount() {
        AppManager* account = app->runtime().FindObjectOfType<AppManager>();
        if (!account) throw ScriptError{"no account component is running"};
        // Logged in means that the backend's current user name equals this account's id. No user,
        // or a user of another name, gives false.
        const auto user = app->runtime().System<Engine::BackendSystem>().Service().CurrentUserName();
        out << "{\"account\":{\"accountId\":" << JsonString(account->accountId)
            << ",\"loggedIn\":" << (user && *user == account->accountId ? "true" : "false") << "}}\n";
    }

    void DumpDeco() {
        GameManager* gm = Game();
        if (!gm->DecoManager) throw ScriptError{"the game scene has no decorations"};
        const DecoManager& decos = *gm->DecoManager;
        // Indexed by the value of currentState, so the order must match that enum. The "state" at
        // the top speaks for the manager as a whole and knows only Edit and Normal; "currentState"
        // speaks for each decoration.
        static const char* const kStates[] = {"Normal", "Edit", "Pos", "Rotate"};
        std::ostringstream s;
        s << "{\"deco\":{\"state\":\"" << (decos.IsEdit() ? "Edit" : "Normal")
          << "\",\"editingGroupID\":" << decos.editingGroupID << ",\"standing\":[";
        bool first = true;
        for (const auto& d : decos.editDecoList) {
            if (!d) continue;
            // editPos and position are both printed because they come from different places, the
            // decoration's own field and its transform, and need not agree.
            s << (first ? "" : ",") << "{\"decoID\":" << d->decoID << ",\"campGroupID\":" << d->campGroupID
              << ",\"editPos\":" << Vec(d->editPos) << ",\"editRotate\":" << FormatSingle(d->editRotate)
              << ",\"currentState\":\"" << kStates[static_cast<int>(d->currentState)] << "\",\"changed\":"
              << (d->Changed() ? "true" : "false") << ",\"position\":" << Vec(d->transform().position()) << "}";
            first = false;
        }
        s << "],\"stock\":[";
        // No stock entry is left out, so the index alone can decide the comma: the entries 4 and 7
        // print as [4,7].
        for (size_t i = 0; i < decos.stockDecoList.size(); ++i) s << (i ? "," : "") << decos.stockDecoList[i];
        s << "]}}\n";
        out << s.str();
    }

    // The three references are borrowed and must outlive the Runner, the front above all, as the
    // destructor still calls Detach on it.
    const Options& options;
    std::ostream& out;
    ScriptFront& front;
    // Declared before the app, so it exists before Start creates the app and is destroyed after
    // it.
    Engine::LogCapture log;
    std::unique_ptr<App> app;
    size_t soundsSeen = 0;  // the sound starts a dump has shown
};

}  // namespace

int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err,
                PictureWriter picture) {
    HeadlessFrontForScript front(std::move(picture));
    // The argument is a ScriptFront, so this picks the other overload and does not call itself.
    // The local front lives until that call returns, and so outlasts the Runner inside it.
    return RunScenario(options, path, out, err, front);
}

// Works in two passes: parse all lines, then start the app and run the steps up to the first
// failure. Dumps printed before a failure stay printed. Whichever way the function leaves after
// the Runner is made, the Runner's destructor closes the app.
int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err,
                ScriptFront& front) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path);
        if (!file) {
            err << "velbrook: cannot read the script " << path << "\n";
            return 2;
        }
        in = &file;
    }
    // The whole script is read and checked for JSON first, so that a malformed line stops the
    // run before anything happened.
    std::vector<std::pair<int, json>> steps;
    std::string line;
    for (int number = 1; std::getline(*in, line); ++number) {
        // getline takes off only the \n. In a script with Windows line ends the \r would remain,
        // and a blank line would no longer pass for blank in the next test.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            json step = json::parse(line);
            // A bare 5 or [1,2] is valid JSON but no step. The keys inside an object are not
            // looked at until the step runs.
            if (!step.is_object()) throw ScriptError{"a step is a JSON object"};
            steps.emplace_back(number, std::move(step));
        } catch (const json::exception& e) {
            err << "velbrook: script line " << number << ": not JSON: " << e.what() << "\n";
            return 2;
        } catch (const ScriptError& e) {
            err << "velbrook: script line " << number << ": " << e.message << "\n";
            return 2;
        }
    }
    Runner runner(options, out, front);
    // No step has run yet, so this message carries no line number.
    if (auto started = runner.Start(); !started) {
        err << "velbrook: " << started.error() << "\n";
        return 1;
    }
    for (const auto& [number, step] : steps) {
        try {
            runner.Run(step);
        } catch (const ScriptError& e) {
            err << "velbrook: script line " << number << ": " << e.message << "\n";
            return 2;
        } catch (const FrontClosed&) {
            err << "velbrook: the window was closed at script line " << number << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace Velbrook::Cli
