// Scenario scripts through the real program, as a player would play: first start, a return
// after 95 seconds, a 25-hour pause, buying levels; and the runner's refusal of bad scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/content/PngHeader.h"

using nlohmann::json;

namespace {

struct PlayResult {
    int status = -1;
    std::vector<json> dumps;  // one per printed line
    std::string raw;
    std::string err;  // what it wrote on stderr
};

std::string TempDir() {
    static int n = 0;
    auto d = std::filesystem::temp_directory_path() / ("velbrook-scn-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(d);
    return d.string();
}

// `prepare` runs on the fresh profile folder before the game starts on it.
PlayResult Play(const std::string& script, const std::string& extra = "",
                const std::function<void(const std::string& dir)>& prepare = {}) {
    std::string dir = TempDir();
    if (prepare) prepare(dir);
    std::string cmd = std::string(VELBROOK_BINARY) + " --headless --seed 1 --data-dir " + dir + " " + extra +
                      " --script " + script + " 2>" + dir + ".err";
    PlayResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.raw.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    size_t start = 0;
    while (start < r.raw.size()) {
        size_t end = r.raw.find('\n', start);
        r.dumps.push_back(json::parse(r.raw.substr(start, end - start)));
        start = end == std::string::npos ? r.raw.size() : end + 1;
    }
    std::ifstream errors(dir + ".err");
    r.err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    std::filesystem::remove(dir + ".err");
    std::filesystem::remove_all(dir);
    return r;
}

std::string Scenario(const char* name) { return std::string(SCENARIO_DIR) + "/" + name; }

int BagCount(const json& record) {
    int n = 0;
    for (const auto& e : record["bagData"]) n += e["num"].get<int>();
    return n;
}

}  // namespace

TEST(Scenarios, AFirstStartBeginsFreshAndTheIncomeSavesAfterAMinute) {
    PlayResult r = Play(Scenario("first_start.jsonl"));
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 5u) << r.raw;
    const json& record = r.dumps[0]["record"];
    EXPECT_EQ(record["gachaCount"], 1);
    EXPECT_EQ(record["saveTime"], 0);
    EXPECT_EQ(record["bagData"], json::array());
    EXPECT_TRUE(r.dumps[1]["saved"].is_null()) << "nothing is saved before the first change";
    ASSERT_EQ(r.dumps[2]["camp"].size(), 3u);
    EXPECT_EQ(r.dumps[2]["camp"][2]["type"], "Oar");
    const json& saved = r.dumps[3]["saved"];
    ASSERT_TRUE(saved.is_object()) << r.raw;
    EXPECT_EQ(saved["materialData"][0]["num"], 20) << "a level-1 chest pays 20 a minute";
    EXPECT_EQ(saved["campData"].size(), 3u);
    EXPECT_LT(saved["saveTime"].get<int64_t>(), 0);
    std::string log = r.dumps[4]["log"].dump();
    EXPECT_NE(log.find("scene game_01 shown"), std::string::npos);
}

TEST(Scenarios, ARecordSaved95SecondsEarlierGetsThreeBagDraws) {
    PlayResult r = Play(Scenario("saved_95s_earlier.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 2u) << r.raw;
    EXPECT_EQ(r.dumps[0]["saved"]["gachaTime"], 0);
    const json& record = r.dumps[1]["record"];
    EXPECT_EQ(record["gachaTime"], 95);
    EXPECT_EQ(BagCount(record), 3);
    EXPECT_EQ(record["gachaCount"], 1);
}

TEST(Scenarios, APauseOf25HoursBanksTheDrawsAndFillsTheBag) {
    PlayResult r = Play(Scenario("pause_25_hours.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    const json& record = r.dumps[0]["record"];
    EXPECT_EQ(record["gachaCount"], 5);
    EXPECT_EQ(record["gachaTime"], 3600);
    EXPECT_EQ(BagCount(record), 7) << "the bag fills to the capacity of a level-1 goods stand";
}

TEST(Scenarios, BoughtLevelsArePaidAndSurviveARestart) {
    // A little over six minutes of income at level 1: 6 x 20 = 120 points, one level-up of 100.
    PlayResult r = Play(Scenario("level_up.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 4u) << r.raw;
    EXPECT_EQ(r.dumps[0]["points"], 120);
    const json& camp = r.dumps[1]["camp"];
    EXPECT_EQ(camp[1]["type"], "Goods");
    EXPECT_EQ(camp[1]["level"], 2);
    EXPECT_EQ(camp[2]["level"], 1) << "20 points left: the ore works cannot rise";
    EXPECT_EQ(r.dumps[2]["points"], 20);
    EXPECT_EQ(r.dumps[3]["camp"][1]["level"], 2);
}

int CollectionCount(const json& record) {
    int n = 0;
    for (const auto& e : record["itemData"]) n += e["num"].get<int>();
    return n;
}

// A fresh game: taps near the camp take items straight into the collection, and a minute of
// the character working fills the level-1 bag, all of it saved.
TEST(Scenarios, TapsFillTheCollectionAndTheCharacterFillsTheBag) {
    PlayResult r = Play(Scenario("field_play.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 6u) << r.raw;
    const json& items = r.dumps[0]["items"];
    EXPECT_EQ(items.size(), 320u);
    int shown = 0;
    for (const auto& i : items) shown += i["shown"].get<bool>();
    EXPECT_GT(shown, 10) << "the level-1 reach shows the items near the camp";
    EXPECT_LT(shown, 60);
    const json& walking = r.dumps[1]["player"];
    EXPECT_EQ(walking["state"], 1) << "the character is walking to an item";
    ASSERT_TRUE(walking["target"].is_number());
    EXPECT_TRUE(items[walking["target"].get<size_t>()]["shown"].get<bool>());
    const json& afterTaps = r.dumps[2]["record"];
    EXPECT_GE(CollectionCount(afterTaps), 4) << "each of the four taps lands next to an item";
    EXPECT_EQ(r.dumps[3]["player"]["state"], 0) << "idle with a full bag";
    const json& later = r.dumps[4]["record"];
    EXPECT_EQ(BagCount(later), 7);
    EXPECT_EQ(r.dumps[5]["saved"]["bagData"], later["bagData"]);
    EXPECT_EQ(r.dumps[5]["saved"]["itemData"], later["itemData"]);
}

// The clock picks the evening set-up; a drag pans the camera against the finger and glides to a
// stop at the same height; the test hour overrides the clock (hour 2 is night) until set to 0.
TEST(Scenarios, TheLightFollowsTheHourAndADragPansTheCamera) {
    PlayResult r = Play(Scenario("camera_and_light.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 5u) << r.raw;
    EXPECT_EQ(r.dumps[0]["light"]["slot"], 2);
    const json& before = r.dumps[1]["camera"];
    EXPECT_EQ(before["state"], "Normal");
    const json& after = r.dumps[2]["camera"];
    EXPECT_LT(after["position"][0].get<double>(), before["position"][0].get<double>() - 0.5);
    EXPECT_EQ(after["position"][1], before["position"][1]);
    EXPECT_EQ(r.dumps[3]["light"]["slot"], 3);
    EXPECT_EQ(r.dumps[4]["light"]["slot"], 2);
    EXPECT_NE(r.dumps[3]["light"]["fogColor"], r.dumps[4]["light"]["fogColor"]);
}

double ScreenDistance(const json& a, const json& b) {
    return std::hypot(a["screen"][0].get<double>() - b["screen"][0].get<double>(),
                      a["screen"][1].get<double>() - b["screen"][1].get<double>());
}

// Guards against a zoom that changes nothing: an orthographic main camera moved along its line
// of sight by the pinch keeps its picture's scale. Each pinch of camera_zoom.jsonl prints the
// camera and the screen points of two ground points 4 m apart at the camp's centre: spreading
// the fingers enlarges the picture down to the lowest height, closing them shrinks it up to the
// highest, and further pinches past a limit change nothing. Last, a point behind the camera.
TEST(Scenarios, APinchScalesThePictureBetweenTheHeightLimits) {
    PlayResult r = Play(Scenario("camera_zoom.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 19u) << r.raw;
    struct View {
        double height;
        double spread;  // pixels between the two ground points
        json position;
    };
    std::vector<View> views;
    for (size_t i = 0; i + 2 < r.dumps.size(); i += 3) {
        const json& cam = r.dumps[i]["camera"];
        views.push_back({cam["position"][1].get<double>(), ScreenDistance(r.dumps[i + 1], r.dumps[i + 2]), cam["position"]});
    }
    EXPECT_EQ(r.dumps[0]["camera"]["orthographic"], false);
    EXPECT_GT(r.dumps[0]["camera"]["fieldOfView"].get<double>(), 0);
    const View& start = views[0];
    const View& nearer = views[1];
    const View& lowest = views[2];
    const View& highest = views[4];
    EXPECT_LT(nearer.height, start.height);
    EXPECT_GT(nearer.height, 4.5);
    EXPECT_GT(nearer.spread, start.spread * 1.2) << "nearer shows the ground larger";
    EXPECT_EQ(lowest.height, 4.5);
    EXPECT_GT(lowest.spread, nearer.spread * 1.5);
    EXPECT_EQ(views[3].position, lowest.position) << "spreading past the lowest height changes nothing";
    EXPECT_EQ(highest.height, 20);
    EXPECT_LT(highest.spread, start.spread * 0.9) << "higher shows the ground smaller";
    EXPECT_EQ(views[5].position, highest.position) << "closing past the highest height changes nothing";
    EXPECT_GT(lowest.spread, highest.spread * 3) << "the zoom's whole range";
    EXPECT_TRUE(r.dumps[18]["screen"].is_null()) << "a point behind the camera has no screen point";
}

// Guards against panning off the ground into the empty background: camera_pan.jsonl drags far
// left, right, down and up the screen, printing the camera after four drags and after one more.
// The camera stops at the edge of its area (x within 88 m of the centre, z from -100 to 56 m:
// the ground's 100 m less what the picture shows to the side and ahead), and stays there.
TEST(Scenarios, PanningFarStopsAtTheEdgeOfTheField) {
    PlayResult r = Play(Scenario("camera_pan.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw;
    ASSERT_EQ(r.dumps.size(), 8u) << r.raw;
    struct Case {
        const char* finger;
        int axis;  // 0 x, 2 z
        double edge;
    } cases[] = {{"left", 0, 88}, {"right", 0, -88}, {"down", 2, 56}, {"up", 2, -100}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].finger);
        const json& at = r.dumps[2 * i]["camera"]["position"];
        const json& again = r.dumps[2 * i + 1]["camera"]["position"];
        EXPECT_FLOAT_EQ(at[cases[i].axis].get<float>(), static_cast<float>(cases[i].edge));
        EXPECT_EQ(again, at) << "a further drag outwards does not move the camera";
        EXPECT_EQ(at[1], 16) << "panning keeps the height";
        for (int axis : {0, 2}) {
            EXPECT_LE(at[axis].get<double>(), 100) << "over the ground";
            EXPECT_GE(at[axis].get<double>(), -100) << "over the ground";
        }
    }
}

TEST(Scenarios, BadScriptsStopWithAMessageAndNonZeroStatus) {
    struct Case {
        const char* script;
    } cases[] = {{"{\"op\":\"fly\"}"}, {"{\"op\":\"frames\"}"}, {"not json"}, {"[1,2]"},
                 {"{\"op\":\"clock\",\"local\":\"yesterday\"}"}, {"{\"op\":\"dump\",\"what\":\"dreams\"}"},
                 {"{\"op\":\"tap\",\"world\":[1,2]}"}, {"{\"op\":\"touch\",\"phase\":\"wave\",\"screen\":[1,2]}"}, {"{\"op\":\"hour\",\"h\":25}"},
                 {"{\"op\":\"dump\",\"what\":\"screen\"}"}, {"{\"op\":\"dump\",\"what\":\"screen\",\"world\":[1,2]}"},
                 {"{\"op\":\"click\"}"}, {"{\"op\":\"click\",\"path\":7}"}, {"{\"op\":\"pref\",\"key\":\"K\"}"},
                 {"{\"op\":\"pref\",\"key\":\"K\",\"int\":1,\"string\":\"x\"}"}, {"{\"op\":\"pref\",\"key\":\"K\",\"int\":1.5}"},
                 {"{\"op\":\"pref\",\"key\":\"K\",\"int\":9223372036854775808}"}, {"{\"op\":\"pref\",\"key\":\"K\",\"string\":1}"},
                 {"{\"op\":\"type\"}"}, {"{\"op\":\"key\",\"key\":\"Escape\"}"}};
    for (const auto& c : cases) {
        std::string path = TempDir() + ".jsonl";
        std::ofstream(path) << "{\"op\":\"frames\",\"n\":1}\n" << c.script << "\n";
        PlayResult r = Play(path, "--scene game_01");
        EXPECT_EQ(r.status, 2) << c.script;
        std::filesystem::remove(path);
    }
}

// Guards against preferences set too late for the game's start-up read, a dump that misses the
// screen's elements or a key, a save printed whole, and a pref step that does not reach the
// profile's own store (so that a restart would not see it). screen_and_prefs.jsonl names the
// player before the first frame, clicks the gesture panel and the name label, renames the
// player while the game runs, saves with a pause and restarts.
TEST(Scenarios, PreferencesSetBeforeTheFirstFrameAreWhatTheGameReadsAndTheDumpsShowThem) {
    PlayResult r = Play(Scenario("screen_and_prefs.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 5u) << r.raw;
    const json& ui = r.dumps[0]["ui"];
    // After the gesture canvas, the HUD's elements and the closed windows' bare containers.
    ASSERT_GT(ui.size(), 3u) << ui;
    const std::vector<std::string> windows = {"GameHUD", "GachaMenu", "CollectionCanvas", "MessageMenu", "NameInput", "CommonDialog", "Tutorial"};
    for (size_t i = 3; i < ui.size(); ++i) {
        const std::string path = ui[i]["path"].get<std::string>();
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const std::string& w) { return path.rfind(w, 0) == 0; })) << ui[i];
    }
    EXPECT_EQ(ui[0], json::parse(R"({"path":"HUD","kind":"Rect","rect":[0,0,900,1600],"alpha":1})"));
    EXPECT_EQ(ui[1]["path"], "HUD/InputScreen");
    EXPECT_EQ(ui[1]["kind"], "Rect") << "a bare ray-cast target is none of the widget classes";
    EXPECT_EQ(ui[1]["rect"], json::parse("[0,0,900,1600]"));
    const json& label = ui[2];
    EXPECT_EQ(label["path"], "HUD/PlayerName");
    EXPECT_EQ(label["kind"], "Text");
    EXPECT_EQ(label["text"], "Mira") << "the name set before the first frame is the one the game read";
    EXPECT_EQ(label["rect"][2], 240);
    EXPECT_EQ(label["rect"][3], 40);
    EXPECT_GT(label["rect"][1].get<double>(), 800) << "the label stands above the character, on the screen";
    EXPECT_LT(label["rect"][1].get<double>(), 1600);
    EXPECT_EQ(label["alpha"], 1);
    EXPECT_EQ(r.dumps[1], json::parse(R"({"prefs":{"PLAYER_NAME_KEY":"Mira","TUTORIAL_KEY":1}})"))
        << "nothing saved yet, and every key listed with its kind";
    EXPECT_EQ(r.dumps[2]["ui"][2]["text"], "Mira") << "the game reads the name at start only";
    const json& prefs = r.dumps[3]["prefs"];
    EXPECT_EQ(prefs["PLAYER_NAME_KEY"], "Oskar");
    EXPECT_EQ(prefs["TUTORIAL_KEY"], 1);
    ASSERT_EQ(prefs["savedata"].size(), 1u) << prefs;
    const int64_t length = prefs["savedata"]["length"].get<int64_t>();
    EXPECT_GT(length, 300);
    EXPECT_EQ(length % 4, 0) << "the save is Base64";
    EXPECT_LT(r.dumps[3].dump().size(), 200u) << "the save is shown as its length only";
    EXPECT_EQ(r.dumps[4]["ui"][2]["text"], "Oskar") << "the store is the profile's: the restarted game reads the new name";
}

// Guards against a click on a missing element that passes silently or with a message that does
// not say which path failed.
TEST(Scenarios, AClickOnNoElementStopsTheRunNamingThePath) {
    std::string path = TempDir() + ".jsonl";
    std::ofstream(path) << "{\"op\":\"frames\",\"n\":1}\n{\"op\":\"click\",\"path\":\"BagMenu/recvButton\"}\n{\"op\":\"dump\",\"what\":\"points\"}\n";
    PlayResult r = Play(path, "--scene game_01");
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.dumps.empty()) << "the run stops at the click";
    EXPECT_NE(r.err.find("script line 2: click: no active UI element at \"BagMenu/recvButton\""), std::string::npos) << r.err;
}

namespace {

// The paths of the shown elements of one window (its canvas's own object left out).
std::vector<std::string> Shown(const json& ui, const std::string& window) {
    std::vector<std::string> paths;
    for (const json& e : ui) {
        const std::string path = e["path"].get<std::string>();
        if (path.rfind(window + "/", 0) == 0) paths.push_back(path);
    }
    return paths;
}

bool Has(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

// Guards against a first start that shows neither the slides nor the name window, a tap inside
// the slides' 0.6 s that still counts, slides that never end or come back after a restart, typing
// that does not reach the focused field, an empty name that is taken, and a name that is not
// stored or shown. first_start_windows.jsonl taps through the four slides (twice at once for
// the first), decides an empty name, types one with a Backspace and Enter, decides and restarts.
TEST(Scenarios, AFirstStartShowsTheSlidesThenTheNameWindowAndARestartShowsNeither) {
    PlayResult r = Play(Scenario("first_start_windows.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 7u) << r.raw;
    const auto slides = Shown(r.dumps[0]["ui"], "Tutorial");
    EXPECT_TRUE(Has(slides, "Tutorial/slideParent/slide0"));
    EXPECT_FALSE(Has(slides, "Tutorial/slideParent/slide1"));
    EXPECT_TRUE(Has(slides, "Tutorial/slideParent/screen"));
    EXPECT_TRUE(Has(Shown(r.dumps[0]["ui"], "NameInput"), "NameInput/windowObj")) << "the name window opens at the same start, beneath";
    const auto second = Shown(r.dumps[1]["ui"], "Tutorial");
    EXPECT_TRUE(Has(second, "Tutorial/slideParent/slide1")) << "the first tap counts, the one right after it does not";
    EXPECT_FALSE(Has(second, "Tutorial/slideParent/slide2"));
    EXPECT_TRUE(Shown(r.dumps[2]["ui"], "Tutorial").empty()) << "four counted taps pass the four slides";
    EXPECT_TRUE(Has(Shown(r.dumps[2]["ui"], "NameInput"), "NameInput/windowObj"));
    EXPECT_EQ(r.dumps[3]["prefs"]["TUTORIAL_KEY"], 1);
    EXPECT_FALSE(r.dumps[3]["prefs"].contains("PLAYER_NAME_KEY"));
    const json& after = r.dumps[4]["ui"];
    EXPECT_TRUE(Shown(after, "NameInput").empty()) << "a decided name closes the window";
    for (const json& e : after) {
        if (e["path"] != "HUD/PlayerName") continue;
        EXPECT_EQ(e["text"], "ミラベル") << "typed, a space taken back, typed on";
    }
    EXPECT_EQ(r.dumps[5]["prefs"]["PLAYER_NAME_KEY"], "ミラベル");
    EXPECT_TRUE(Shown(r.dumps[6]["ui"], "Tutorial").empty());
    EXPECT_TRUE(Shown(r.dumps[6]["ui"], "NameInput").empty());
}

// Guards against typing that passes silently when no field takes it (the text would be lost and
// the script go on as if typed).
TEST(Scenarios, TypingWithNoFocusedFieldStopsTheRun) {
    std::string path = TempDir() + ".jsonl";
    std::ofstream(path) << "{\"op\":\"pref\",\"key\":\"PLAYER_NAME_KEY\",\"string\":\"Mira\"}\n{\"op\":\"frames\",\"n\":1}\n"
                           "{\"op\":\"type\",\"text\":\"abc\"}\n{\"op\":\"dump\",\"what\":\"points\"}\n";
    PlayResult r = Play(path, "--scene game_01");
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.dumps.empty()) << "the run stops at the typing";
    EXPECT_NE(r.err.find("script line 3: type: no input field has the focus"), std::string::npos) << r.err;
}

namespace {

// The UI element of the dump whose path ends with `suffix`; null when there is none.
const json* UiAt(const json& dump, const std::string& suffix) {
    for (const json& e : dump["ui"]) {
        const std::string path = e["path"].get<std::string>();
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return &e;
    }
    return nullptr;
}

}  // namespace

// Guards against a bag window that cannot be reached from the drawer, a receive button that
// keeps the bag, a fill text or rows out of step with the record, or a counter that does not end
// on the points total, all as a player presses them in the program.
TEST(Scenarios, TheDrawersBagButtonOpensTheBagAndReceivingRunsTheCounterUpToTheNewTotal) {
    PlayResult r = Play(Scenario("hud_bag.jsonl"), "--scene game_01 --seed 1");
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 7u) << r.raw;
    const json& bag = r.dumps[0]["record"]["bagData"];
    ASSERT_FALSE(bag.empty()) << "the 95 s away put items in the bag";
    int carried = 0;
    for (const json& e : bag) carried += e["num"].get<int>();
    const json& open = r.dumps[1];
    char fill[32];
    std::snprintf(fill, sizeof fill, "%03d / 007", carried);
    ASSERT_NE(UiAt(open, "windowObj/countText"), nullptr) << open;
    EXPECT_EQ((*UiAt(open, "windowObj/countText"))["text"], fill);
    int rows = 0;
    for (const json& e : open["ui"])
        if (e["path"].get<std::string>().ends_with("/label")) {
            const std::string name = bag[rows]["itemMaster"]["itemName"].get<std::string>();
            EXPECT_EQ(e["text"], name + " × " + std::to_string(bag[rows]["num"].get<int>()));
            ++rows;
        }
    EXPECT_EQ(rows, static_cast<int>(bag.size())) << "one row per bag entry";

    const json& received = r.dumps[2];
    EXPECT_EQ((*UiAt(received, "windowObj/countText"))["text"], "000 / 007");
    const std::string counter = (*UiAt(received, "status/matNum"))["text"];
    const int points = r.dumps[3]["points"].get<int>();
    EXPECT_NE(counter, std::to_string(points)) << "the counter runs up, it does not jump";
    EXPECT_EQ(r.dumps[4]["record"]["itemData"].size(), bag.size()) << "the bag went into the collection";
    EXPECT_EQ(r.dumps[4]["record"]["openCount"], 1);
    EXPECT_EQ((*UiAt(r.dumps[5], "status/matNum"))["text"], std::to_string(points));

    const json& closed = r.dumps[6];
    EXPECT_EQ(UiAt(closed, "BagMenu/windowObj"), nullptr) << "the return button closed the bag";
    EXPECT_EQ(UiAt(closed, "drawer/menuContent"), nullptr);
    EXPECT_NE(UiAt(closed, "drawer/menuButton"), nullptr);
}

// Guards against the first minutes of a new player breaking anywhere along the way: the slides
// tapped through, a name typed and decided, the character filling the bag by itself, the bag
// window reached from the drawer and emptied into the collection, the counter ending on the new
// total, and a restart that asks for neither slides nor name again. new_player.jsonl plays it
// through the program from an empty profile.
TEST(Scenarios, ANewPlayerPassesTheSlidesNamesThemselvesGathersEmptiesTheBagAndSeesTheTotal) {
    PlayResult r = Play(Scenario("new_player.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 8u) << r.raw;
    const json& before = r.dumps[0]["record"];
    int carried = 0;
    for (const json& e : before["bagData"]) carried += e["num"].get<int>();
    EXPECT_EQ(carried, 7) << "40 s of walking fill the level-1 bag";
    EXPECT_EQ((*UiAt(r.dumps[1], "BagMenu/windowObj/countText"))["text"], "007 / 007");

    const int points = r.dumps[2]["points"].get<int>();
    EXPECT_GT(points, 0);
    const json& after = r.dumps[3]["record"];
    int collected = 0;
    for (const json& e : after["itemData"]) collected += e["num"].get<int>();
    EXPECT_EQ(collected, carried) << "the whole bag went into the collection";
    EXPECT_EQ((*UiAt(r.dumps[4], "status/matNum"))["text"], std::to_string(points)) << "the counter ran up to the total";
    EXPECT_EQ(r.dumps[5]["prefs"]["PLAYER_NAME_KEY"], "ミラ");
    EXPECT_EQ(r.dumps[5]["prefs"]["TUTORIAL_KEY"], 1);

    for (const json& e : r.dumps[6]["ui"]) {
        const std::string path = e["path"].get<std::string>();
        EXPECT_NE(path.rfind("Tutorial/", 0), 0u) << "no slides after a restart: " << path;
        EXPECT_NE(path.rfind("NameInput/", 0), 0u) << "no name window after a restart: " << path;
    }
    EXPECT_EQ(r.dumps[7]["points"], points) << "the restart read the saved total";
}

// A player with 2,000 points furnishes the camp from the camp window: levels the goods stand up,
// buys a flower bed, moves and turns it and confirms, buys a lantern and puts it away; after a
// pause and a restart the bed stands where it was confirmed and the lantern is in the stock.
TEST(Scenarios, TheCampWindowLevelsUpBuysPlacesAndStocksDecorationsThatSurviveARestart) {
    auto withPoints = [](const std::string& dir) {
        std::filesystem::create_directories(dir);
        json record = {{"bagData", json::array()}, {"decoData", json::array()}, {"gachaCount", 0},
                       {"gachaTime", 0}, {"getData", json::array()}, {"itemData", json::array()},
                       {"materialData", {{{"materialMasterID", 1}, {"num", 2000}}}}, {"openCount", 0},
                       {"saveTime", 0}, {"campData", json::array()}};
        for (int id : {1, 2, 3})
            record["campData"].push_back({{"editRotate", 0}, {"editX", 0}, {"editY", 0}, {"level", 1}, {"uniqueID", id}});
        std::ofstream(dir + ".json") << record.dump();
        const std::string put = std::string(VELBROOK_SAVE_TOOL) + " put --data-dir " + dir + " " + dir + ".json";
        ASSERT_EQ(std::system(put.c_str()), 0) << put;
        std::filesystem::remove(dir + ".json");
    };
    // The committed script, and a picture of its end drawn offscreen.
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / ("velbrook-camp-" + std::to_string(::getpid()) + ".png");
    const std::string script = picture.string() + ".jsonl";
    {
        std::ifstream in(Scenario("camp_furnish.jsonl"));
        std::ofstream out(script);
        out << "{\"op\":\"pref\",\"key\":\"PLAYER_NAME_KEY\",\"string\":\"Mira\"}\n"
            << "{\"op\":\"pref\",\"key\":\"TUTORIAL_KEY\",\"int\":1}\n"
            << in.rdbuf() << "{\"op\":\"screenshot\",\"file\":\"" << picture.string() << "\"}\n";
    }
    // The picture opens GL in the program; the driver's thread-local allocations outlive the leak
    // checker of the sanitizer build.
    const char* const asan = std::getenv("ASAN_OPTIONS");
    const std::string kept = asan ? asan : "";
    setenv("ASAN_OPTIONS", (kept.empty() ? "detect_leaks=0" : kept + ":detect_leaks=0").c_str(), 1);
    PlayResult r = Play(script, "--scene game_01", withPoints);
    if (asan) setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    std::filesystem::remove(script);
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 8u) << r.raw;

    EXPECT_EQ(r.dumps[0]["camp"][1]["level"], 2) << "the goods stand's level-up button";
    EXPECT_EQ(r.dumps[1]["points"], 1900);

    const json& moved = r.dumps[2]["deco"];
    ASSERT_EQ(moved["standing"].size(), 1u) << "the bought flower bed stands, selected";
    EXPECT_EQ(moved["standing"][0]["decoID"], 1);
    EXPECT_EQ(moved["standing"][0]["changed"], true);
    EXPECT_EQ(moved["standing"][0]["editRotate"], 90);
    const double x = moved["standing"][0]["editPos"][0].get<double>();
    EXPECT_GT(x, 0.2) << "a drag to the right moved it right";
    EXPECT_EQ(r.dumps[3]["deco"]["standing"][0]["changed"], false) << "confirmed";

    const json& stocked = r.dumps[4]["deco"];
    ASSERT_EQ(stocked["standing"].size(), 1u);
    EXPECT_EQ(stocked["stock"], json::array({2})) << "the lantern went into the stock";
    EXPECT_EQ(r.dumps[5]["points"], 1900 - 300 - 450);

    const json& after = r.dumps[6]["deco"];
    ASSERT_EQ(after["standing"].size(), 1u) << r.raw;
    EXPECT_EQ(after["standing"][0]["decoID"], 1);
    EXPECT_NEAR(after["standing"][0]["position"][0].get<double>(), x, 1e-4);
    EXPECT_EQ(after["standing"][0]["editRotate"], 90);
    EXPECT_EQ(after["stock"], json::array({2}));
    EXPECT_EQ(r.dumps[7]["camp"][1]["level"], 2);

    const ContentTests::PngHeader png = ContentTests::ReadPngHeader(picture);
    EXPECT_TRUE(png.signature) << picture;
    EXPECT_EQ(png.width, 900u);
    EXPECT_EQ(png.height, 1600u);
    std::filesystem::remove(picture);
}

namespace {

// The clips a sounds dump says started, in order, with their volumes.
std::vector<std::pair<std::string, double>> Started(const json& dump) {
    std::vector<std::pair<std::string, double>> out;
    for (const json& s : dump["sounds"]["started"]) out.emplace_back(s["clip"].get<std::string>(), s["volume"].get<double>());
    return out;
}

bool StartedClip(const json& dump, const std::string& clip) {
    for (const auto& [c, v] : Started(dump))
        if (c == clip) return true;
    return false;
}

}  // namespace

// sounds.jsonl plays each numbered moment of the game with the volumes set to 40 (effects) and
// 30 (music) before the start, then turns them in the settings window and restarts. Guards
// against a moment that plays no effect or another one, volumes not read at start or not kept,
// music that is not looping from the start, and settings that change nothing the player hears.
TEST(Scenarios, EveryMomentPlaysItsEffectAtTheStoredVolumesAndTheSettingsWindowKeepsNewOnes) {
    PlayResult r = Play(Scenario("sounds.jsonl"), "--scene game_01");
    ASSERT_EQ(r.status, 0) << r.raw << r.err;
    ASSERT_EQ(r.dumps.size(), 17u) << r.raw;
    const double se40 = 0.16, bgm30 = 0.09;  // (setting / 100)²

    const json& start = r.dumps[0]["sounds"];
    ASSERT_EQ(start["playing"].size(), 1u) << start;
    EXPECT_EQ(start["playing"][0]["clip"], "bgm_field");
    EXPECT_EQ(start["playing"][0]["loop"], true);
    EXPECT_NEAR(start["playing"][0]["volume"].get<double>(), bgm30, 1e-6);

    struct Moment {
        size_t dump;
        const char* clip;
    };
    const Moment moments[] = {{1, "tree_shake"}, {2, "item_get"},   {3, "menu_open"},  {4, "bag_pick"},
                              {5, "bag_receive"}, {6, "gacha_play"}, {7, "menu_close"}, {9, "level_up"}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.clip);
        EXPECT_TRUE(StartedClip(r.dumps[m.dump], m.clip)) << r.dumps[m.dump];
        for (const auto& [clip, volume] : Started(r.dumps[m.dump])) EXPECT_NEAR(volume, se40, 1e-6) << clip;
        EXPECT_EQ(r.dumps[m.dump]["sounds"]["playing"][0]["clip"], "bgm_field") << "the music plays on under the effects";
    }

    const json* seValue = UiAt(r.dumps[10], "SoundSettings/windowObj/panel/seRow/value");
    const json* bgmValue = UiAt(r.dumps[10], "SoundSettings/windowObj/panel/bgmRow/value");
    ASSERT_TRUE(seValue && bgmValue) << "the settings button opened the window";
    EXPECT_EQ((*seValue)["text"], "40");
    EXPECT_EQ((*bgmValue)["text"], "30");
    // BGM +, effects − twice: each step ticks at the effects volume it leaves behind.
    const auto steps = Started(r.dumps[11]);
    ASSERT_EQ(steps.size(), 4u) << r.dumps[11];
    EXPECT_EQ(steps[0].first, "menu_open");
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(steps[i].first, "button_tap");
    EXPECT_NEAR(steps[1].second, se40, 1e-6);
    EXPECT_NEAR(steps[2].second, 0.09, 1e-6);
    EXPECT_NEAR(steps[3].second, 0.04, 1e-6);
    EXPECT_NEAR(r.dumps[11]["sounds"]["playing"][0]["volume"].get<double>(), 0.16, 1e-6) << "the music follows at once";
    EXPECT_EQ(r.dumps[12]["prefs"]["SE_VOLUME"], 20);
    EXPECT_EQ(r.dumps[12]["prefs"]["BGM_VOLUME"], 40);

    EXPECT_EQ(UiAt(r.dumps[13], "SoundSettings/windowObj"), nullptr) << "the close button hid the window";
    const json& paused = r.dumps[14]["sounds"];
    EXPECT_EQ(paused["paused"], true);
    EXPECT_NEAR(paused["playing"][0]["volume"].get<double>(), 0.25, 1e-6) << "the gauge's middle is 50";
    EXPECT_TRUE(StartedClip(r.dumps[14], "menu_close"));

    // The restarted game reads what the window stored.
    EXPECT_NEAR(r.dumps[15]["sounds"]["playing"][0]["volume"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(r.dumps[16]["prefs"]["SE_VOLUME"], 20);
    EXPECT_EQ(r.dumps[16]["prefs"]["BGM_VOLUME"], 50);
}
