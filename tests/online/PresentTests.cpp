// Received presents in the shipped game scene "game_01" against a real velbrook-server on
// loopback: what the fetch asks for and places where, the name tags and the ore works' reach,
// the message window opened through the real event system with the free-use gate, the read
// counts on the backend, the fetch timer, a fetch that fails and one without a user.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/PresentContent.h"
#include "deco/DecoBase.h"
#include "deco/DecoManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/ScriptedAdService.h"
#include "engine/services/backend/BackendSystem.h"
#include "engine/services/backend/HttpBackendService.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "field/PlayerControl.h"
#include "online/AppManager.h"
#include "online/PresentManager.h"
#include "online/PresentPosition.h"
#include "online/PresentUIManager.h"
#include "program/PresentSteps.h"
#include "program/ScenarioSteps.h"
#include "server/EmbeddedServer.h"
#include "tests/game/GameFixture.h"
#include "ui/MessageMenu.h"
#include "ui/UIManager.h"

using Engine::BackendObjectPtr;
using Engine::BackendQuery;
using Engine::Result;
using Velbrook::PresentData;
using Velbrook::PresentManager;

namespace {

constexpr double kFrame = 1.0 / 60;

// A velbrook-server on a free loopback port with its SQLite database in a folder of its own; it
// can be stopped and started again on the same port and database, as a server that was away.
class Server {
public:
    Server() {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("velbrook-presents-" + std::to_string(rd()));
        settings.port = 0;
        settings.database = "sqlite:" + (folder / "backend.sqlite").string();
        settings.appId = "app";
        settings.restKey = "key";
        settings.logRequests = false;
        settings.authBurst = 1000;
        Start();
    }
    ~Server() {
        server.reset();
        std::filesystem::remove_all(folder);
    }
    void Start() {
        server = std::make_unique<VelbrookServer::EmbeddedServer>();
        auto started = server->Start(settings);
        ASSERT_TRUE(started) << started.error();
        url = started.value();
        settings.port = server->Port();
    }
    void Stop() { server.reset(); }
    Engine::BackendConfig Config() const { return {url, "app", "key", 2, 2}; }

private:
    std::filesystem::path folder;
    VelbrookServer::ServerSettings settings;
    std::unique_ptr<VelbrookServer::EmbeddedServer> server;
    std::string url;
};

// Waits (at most 10 s of real time) while `pump` drains completions.
template <class Done, class Pump>
void Until(Done done, Pump pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << "a backend completion did not arrive";
}

// Other players: their own clients, drained here, never by the game's frames.
class Players {
public:
    explicit Players(const Server& server) : server(server) {}

    Engine::HttpBackendService& User(const std::string& name) {
        for (auto& [n, client] : clients)
            if (n == name) return *client;
        auto client = std::make_unique<Engine::HttpBackendService>(server.Config(), queue);
        Expect([&](auto done) { client->SignUp(name, "pass-" + name, done); });
        clients.emplace_back(name, std::move(client));
        return *clients.back().second;
    }
    BackendObjectPtr Send(const std::string& user, int decoId, const std::string& message = "") {
        auto p = std::make_shared<Engine::BackendObject>("Present");
        p->Set("UserName", user);
        p->Set("PlayerName", "name of " + user);
        p->Set("Message", message.empty() ? "from " + user : message);
        p->Set("DecoId", decoId);
        p->Set("ReadCount", 0);
        p->Set("PointCount", 0);
        Engine::HttpBackendService& client = User(user);
        Expect([&](auto done) { client.Save(p, done); });
        return p;
    }
    // `reads` reads of the record, each by another helper (one reader reads a record once).
    void Read(const BackendObjectPtr& record, int reads) {
        for (int i = 0; i < reads; ++i) {
            Engine::HttpBackendService& helper = User("helper" + std::to_string(i));
            Expect([&](auto done) { helper.IncrementAndSave(record, "ReadCount", 1, done); });
        }
    }
    // The record's "ReadCount" as the backend holds it now.
    int64_t ReadCountOf(const std::string& objectId) {
        Engine::HttpBackendService& checker = User("checker");
        std::optional<Result<std::vector<BackendObjectPtr>>> found;
        checker.Find(BackendQuery("Present").WhereEqualTo("objectId", objectId),
                     [&](const Result<std::vector<BackendObjectPtr>>& r) { found = r; });
        Until([&] { return found.has_value(); }, [&] { queue.Drain(); });
        if (!found || !found->ok() || found->value().size() != 1) return -1;
        return found->value()[0]->GetInt("ReadCount").value_or(-1);
    }

private:
    template <class Start>
    void Expect(Start start) {
        std::optional<Result<void>> outcome;
        start([&](const Result<void>& r) { outcome = r; });
        Until([&] { return outcome.has_value(); }, [&] { queue.Drain(); });
        ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error() : "");
    }
    const Server& server;
    Engine::MainThreadQueue queue;
    std::vector<std::pair<std::string, std::unique_ptr<Engine::HttpBackendService>>> clients;
};

// The game scene with a scripted video player and the game's backend client on the server.
// Online, the scene's own account signs up and logs in at its start, and the fetch that waited
// for it has placed what the backend holds when the constructor returns. Offline, the game starts
// without a backend: the account's sign-up fails and nobody is logged in.
struct Game {
    GameTests::CountingPrefs* prefs = nullptr;
    Engine::ScriptedAdService* ads = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;
    Engine::HttpBackendService* reader = nullptr;

    explicit Game(const Server& server, bool online = true) {
        Engine::Services s;
        auto p = std::make_unique<GameTests::CountingPrefs>();
        prefs = p.get();
        s.preferences = std::move(p);
        auto clock = std::make_unique<Engine::ScriptedClock>(GameTests::At("2026-05-01T10:00:00"));
        Engine::ScriptedClock* c = clock.get();
        s.clock = std::move(clock);
        s.random = std::make_unique<Engine::Random>(1);
        auto a = std::make_unique<Engine::ScriptedAdService>();
        ads = a.get();
        s.ads = std::move(a);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, c);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", GameTests::TestItemTable());
        GameTests::PastFirstStart(*prefs->inner);
        if (online) Connect(server);
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(kFrame);
        rt->Find("Player")->GetComponent<Velbrook::PlayerControl>()->enabled = false;
        if (!online) return;
        Until([&] { return reader->CurrentUserName().has_value(); }, [&] { front->Step(kFrame); });
        GameSeconds(2);
    }

    // A new client of the game on the server, nobody logged in.
    void Connect(const Server& server) {
        auto client = std::make_unique<Engine::HttpBackendService>(server.Config(), rt->mainThread());
        reader = client.get();
        rt->System<Engine::BackendSystem>().SetService(std::move(client));
    }
    void Offline() {
        rt->System<Engine::BackendSystem>().SetService(nullptr);
        reader = nullptr;
    }
    void SignUp(const std::string& user) { Await([&](auto done) { reader->SignUp(user, "pass", done); }); }
    // The scene's account again, on a new client.
    void LogIn() {
        const Velbrook::AppManager& account = *rt->FindObjectOfType<Velbrook::AppManager>();
        Await([&](auto done) { reader->LogIn(account.accountId, account.accountPass, done); });
    }
    // A present sent by the game's own user, as the sending side does.
    void SendOwn(int decoId) {
        auto p = std::make_shared<Engine::BackendObject>("Present");
        p->Set("UserName", reader->CurrentUserName().value_or(""));
        p->Set("PlayerName", "Mira");
        p->Set("DecoId", decoId);
        p->Set("ReadCount", 0);
        Await([&](auto done) { reader->Save(p, done); });
    }

    // Runs frames until every request the game sent so far has reported: the game's client
    // answers in call order, so a query sent now reports after them.
    void Settle() {
        bool done = false;
        Engine::Backend().Find(BackendQuery("Present").Limit(1), [&](const auto&) { done = true; });
        Until([&] { return done; }, [&] { front->Step(kFrame); });
    }
    // Game time in frames of a second (the fetch timer counts game time), then settled.
    void GameSeconds(int seconds) {
        front->RunFrames(seconds, 1.0);
        Settle();
    }
    void Frames(int n) { front->RunFrames(n, kFrame); }
    void Click(const std::string& path) {
        auto clicked = Velbrook::Cli::Click(*rt, path, [this](int n) { Frames(n); });
        ASSERT_TRUE(clicked) << clicked.error();
    }
    void ClickLabel(size_t i) { Click("PresentLabels/label" + std::to_string(i)); }
    void Back() {
        Click("MessageMenu/windowObj/card/backButton");
        Frames(30);
    }

    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    PresentManager& presents() { return *rt->FindObjectOfType<PresentManager>(); }
    Velbrook::PresentUIManager& labels() { return *rt->FindObjectOfType<Velbrook::PresentUIManager>(); }
    Velbrook::MessageMenu& window() { return *gm().UIManager->messageMenu; }
    const PresentData& present(size_t i) { return *presents().presentDatas.at(i); }
    bool LabelShown(size_t i) { return labels().textList.at(i)->gameObject()->activeInHierarchy(); }
    std::vector<bool> Labels() {
        std::vector<bool> shown;
        for (size_t i = 0; i < labels().textList.size(); ++i) shown.push_back(LabelShown(i));
        return shown;
    }
    std::string IdOf(size_t i) { return present(i).backendRecord->ObjectId(); }
    int32_t& openCount() { return gm().playerData->openCount; }
    std::shared_ptr<Velbrook::PlayerData> Saved() {
        Velbrook::LocalDataCreater store(*prefs->inner);
        return store.Load<Velbrook::PlayerData>("savedata");
    }

private:
    template <class Start>
    void Await(Start start) {
        std::optional<Result<void>> outcome;
        start([&](const Result<void>& r) { outcome = r; });
        Until([&] { return outcome.has_value(); }, [&] { front->Step(kFrame); });
        ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error() : "");
    }
};

struct PresentsTest : ::testing::Test {
    Server server;
    Players players{server};
};

// The markers' world positions in their fill order.
std::vector<Engine::Vector3> MarkerPositions(Engine::Runtime& rt) {
    std::vector<Engine::Vector3> at;
    for (Velbrook::PresentPosition* m : rt.FindObjectsOfType<Velbrook::PresentPosition>()) at.push_back(m->transform().position());
    return at;
}

bool MatShown(Engine::Runtime& rt, size_t marker) {
    auto markers = rt.FindObjectsOfType<Velbrook::PresentPosition>();
    return markers.at(marker)->transform().GetChild(0)->gameObject()->activeSelf();
}

// Guards against an empty fetch that leaves old copies, tags or mats behind, and a query that
// forgets the filter and shows the player's own presents back to them.
TEST_F(PresentsTest, WithNoOtherPlayersPresentsNothingStandsAndEveryTagIsHidden) {
    for (bool ownPresents : {false, true}) {
        SCOPED_TRACE(ownPresents ? "the player's own presents only" : "no presents at all");
        Server fresh;
        Players others(fresh);
        Game g(fresh);
        if (ownPresents) {
            for (int deco : {1, 2, 3}) g.SendOwn(deco);
            g.GameSeconds(601);  // the next fetch, with the own presents on the backend
        }
        g.Frames(2);
        EXPECT_TRUE(g.presents().presentDatas.empty());
        EXPECT_TRUE(g.presents().objPool.empty());
        EXPECT_EQ(g.labels().textList.size(), std::size(Velbrook::Content::kPresentMarkers));
        EXPECT_EQ(g.Labels(), std::vector<bool>(g.labels().textList.size(), false));
        for (size_t m = 0; m < MarkerPositions(*g.rt).size(); ++m) EXPECT_FALSE(MatShown(*g.rt, m)) << m;
        EXPECT_EQ(Velbrook::Cli::DumpPresents(*g.rt), "{\"presents\":[]}");
    }
}

// Guards against a fetch that takes the most-read presents, places them in the backend's order
// instead of by reads, lets the player's own presents in, puts a copy anywhere but at its
// marker, or leaves a copy pickable as one of the player's own decorations.
TEST_F(PresentsTest, TheTenLeastReadOfOthersStandAtTheMarkersInOrderOfReads) {
    // 25 presents of others with 0..24 reads, sent in a shuffled order, and one of the player.
    std::vector<int> reads(25);
    for (int i = 0; i < 25; ++i) reads[i] = (i * 7) % 25;
    std::vector<std::pair<int, std::string>> byReads;  // reads, objectId
    for (int i = 0; i < 25; ++i) {
        BackendObjectPtr p = players.Send("sender" + std::to_string(i % 5), 1 + i % 14, "message " + std::to_string(i));
        players.Read(p, reads[i]);
        byReads.emplace_back(reads[i], p->ObjectId());
    }
    std::sort(byReads.begin(), byReads.end());
    Game g(server);
    // The player's own present, less read than all others, must not come back.
    g.SendOwn(1);
    g.GameSeconds(601);

    ASSERT_EQ(g.presents().presentDatas.size(), 10u);
    const std::vector<Engine::Vector3> markers = MarkerPositions(*g.rt);
    ASSERT_GE(markers.size(), 10u);
    Velbrook::DecoManager& decos = *g.gm().DecoManager;
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("present " + std::to_string(i));
        const PresentData& p = g.present(i);
        EXPECT_EQ(p.ReadCount, static_cast<int32_t>(i));
        EXPECT_EQ(g.IdOf(i), byReads[i].second);
        EXPECT_NE(p.PlayerName, "Mira");
        EXPECT_EQ(p.Read, 0);
        EXPECT_EQ(p.pos, markers[i]);
        const Engine::GameObject* copy = g.presents().objPool.at(i).Get();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform().position(), markers[i]);
        EXPECT_EQ(copy->GetComponentsInChildren<Engine::MeshRenderer>().size(),
                  decos.GetDecoDataById(p.DecoId)->model->GetComponentsInChildren<Engine::MeshRenderer>(true).size())
            << "the copy is the decoration's model";
        EXPECT_NE(copy->tag, "Item");
        EXPECT_EQ(copy->GetComponent<Velbrook::DecoBase>(), nullptr);
        EXPECT_TRUE(MatShown(*g.rt, i));
    }
    EXPECT_TRUE(decos.editDecoList.empty()) << "received presents are none of the player's decorations";
    const std::string dump = Velbrook::Cli::DumpPresents(*g.rt);
    EXPECT_NE(dump.find("\"Message\":\"message "), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"ReadCount\":9,\"Read\":0"), std::string::npos) << dump;

    // With the camp window open, where a tap on a decoration starts its edit, a tap on a copy
    // lands on the copy and starts nothing.
    g.Click("drawer/menuButton");
    g.Frames(30);
    g.Click("menuContent/campButton");
    g.Frames(60);
    ASSERT_TRUE(g.gm().UIManager->IsCampEdit());
    const Engine::Vector3 aim = g.present(1).pos + Engine::Vector3{0, 0.5f, 0};
    const Engine::Vector3 screen = Engine::Camera::main()->WorldToScreenPoint(aim);
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast(Engine::Camera::main()->ScreenPointToRay({screen.x, screen.y}), hit));
    ASSERT_EQ(hit.gameObject(), g.presents().objPool[1].Get()) << "the tap would miss the copy";
    const Engine::GameObject* edited = g.gm().targetModel.Get();
    Engine::Input::InjectPress(0, {screen.x, screen.y});
    Engine::Input::InjectRelease(0, {screen.x, screen.y});
    g.Frames(3);
    EXPECT_EQ(decos.GetEditDeco(), nullptr);
    EXPECT_EQ(g.gm().targetModel.Get(), edited) << "the edit moved to another object";
}

// Guards against tags over presents outside the ore works' reach (which could then be read too
// early), tags that do not follow the reach as it grows, tags away from their present, tags
// for slots without a present, and a tag showing someone else's name.
TEST_F(PresentsTest, TagsFloatOverThePresentsInsideTheOreWorksReachOnly) {
    for (int i = 0; i < 7; ++i) players.Send("sender" + std::to_string(i), 4);
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 7u);
    Velbrook::CampManager& camp = *g.gm().CampManager;
    // Markers 0-5 lie inside the level-1 reach, marker 6 inside level 2's, the rest beyond.
    const std::vector<bool> atLevel1 = {true, true, true, true, true, true, false, false, false, false};
    EXPECT_EQ(g.Labels(), atLevel1);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(camp.CheckOreArea(g.present(i).pos), atLevel1[i]) << i;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("tag " + std::to_string(i));
        Engine::GameObject* tag = g.labels().textList[i]->gameObject();
        EXPECT_EQ(tag->GetComponentInChildren<Engine::Text>()->text, g.present(i).PlayerName);
        const Engine::Rect r = tag->GetComponent<Engine::RectTransform>()->ScreenRect();
        const Engine::Vector3 over =
            Engine::Camera::main()->WorldToScreenPoint(g.present(i).pos + Engine::Vector3{0, 1.5f, 0});
        EXPECT_NEAR(r.x + r.width / 2, over.x, 0.5f) << "the tag's tip is on the point 1.5 m over the present";
        EXPECT_NEAR(r.y, over.y, 0.5f);
    }
    const std::string dump = Velbrook::Cli::DumpPresents(*g.rt);
    EXPECT_NE(dump.find("\"label\":false"), std::string::npos) << dump;

    camp.GetOreCamp()->level = 2;
    g.Frames(1);
    EXPECT_EQ(g.Labels(), (std::vector<bool>{true, true, true, true, true, true, true, false, false, false}));
    // The player's tap on a hidden tag reaches nothing: there is no tag to click.
    camp.GetOreCamp()->level = 1;
    g.Frames(1);
    EXPECT_FALSE(Velbrook::Cli::Click(*g.rt, "PresentLabels/label6", [&](int n) { g.Frames(n); }));
}

// Guards against the gate's cases paying or counting wrong: points only for a free reading or
// after a video, never for a read let through without one; openCount counted, reset and saved;
// the message shown with the sender's name, its icon and text; the read counted on the backend
// at every opening.
TEST_F(PresentsTest, AFirstReadingGoesThroughTheFreeUseGateAndCountsOnTheBackend) {
    struct Case {
        const char* name;
        int32_t openCount;
        bool videoReady;
        bool waitsForVideo;
        int32_t openCountAfter;
        int32_t points;
    };
    const Case cases[] = {
        {"a count of 3 reads free and pays", 3, false, false, 4, 1000},
        {"a count of 10 reads free and pays, though a video is ready", 10, true, false, 11, 1000},
        {"a count of 11 without a video reads, counts, and pays nothing", 11, false, false, 12, 0},
        {"a count of 11 with a video reads after it, resets and pays", 11, true, true, 0, 1000},
    };
    for (const char* sender : {"haruka", "tom", "komorebi", "ponta"})
        players.Send(sender, 8, std::string("メッセージ from ") + sender);
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 4u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        g.ads->SetReady("video", c.videoReady);
        g.openCount() = c.openCount;
        const int32_t pointsBefore = g.gm().GetPoint();
        const std::string id = g.IdOf(i);
        ASSERT_EQ(players.ReadCountOf(id), 0);
        g.ClickLabel(i);
        if (c.waitsForVideo) {
            EXPECT_FALSE(g.window().IsOpen()) << "nothing opens before the video ends";
            EXPECT_EQ(g.ads->shown(), std::vector<std::string>{"video"});
            EXPECT_EQ(g.present(i).Read, 0);
            ASSERT_TRUE(g.ads->Finish(Engine::ShowResult::Skipped));
            g.Frames(1);
        }
        EXPECT_TRUE(g.window().IsOpen());
        EXPECT_EQ(g.window().nameText->text, g.present(i).PlayerName);
        EXPECT_EQ(g.window().message->text, g.present(i).Message);
        EXPECT_EQ(g.present(i).Message, "メッセージ from " + g.present(i).PlayerName.substr(std::string("name of ").size()));
        ASSERT_TRUE(g.window().sampleImage->sprite);
        EXPECT_EQ(g.window().sampleImage->sprite->name,
                  g.gm().DecoManager->GetDecoDataById(g.present(i).DecoId)->decoIcon.name);
        EXPECT_EQ(g.present(i).Read, 1);
        EXPECT_EQ(g.present(i).ReadCount, 0) << "the fetched count stays as it was";
        EXPECT_EQ(g.openCount(), c.openCountAfter);
        EXPECT_EQ(g.Saved()->openCount, c.openCountAfter);
        g.Frames(1);
        EXPECT_EQ(g.gm().GetPoint() - pointsBefore, c.points);
        g.Settle();
        EXPECT_EQ(players.ReadCountOf(id), 1);
        g.Back();
        EXPECT_FALSE(g.window().IsOpen()) << "the back button closes the window";
    }
}

// Guards against a re-opening that pays or counts openCount again, or that is not counted as a
// read; and against a fetch that keeps the old Read marks, so that a present fetched again
// would never pay again.
TEST_F(PresentsTest, ReopeningCountsAReadOnlyAndTheNextFetchPaysAgain) {
    players.Send("friend", 3, "また来てね");
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 1u);
    const std::string id = g.IdOf(0);
    g.openCount() = 3;
    const int32_t start = g.gm().GetPoint();
    g.ClickLabel(0);
    g.Frames(1);
    EXPECT_EQ(g.gm().GetPoint(), start + 1000);
    EXPECT_EQ(g.openCount(), 4);
    g.Back();
    g.Settle();
    EXPECT_EQ(players.ReadCountOf(id), 1);

    // The backend takes one read a second of a reader and a record.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    g.ClickLabel(0);
    EXPECT_TRUE(g.window().IsOpen());
    g.Frames(1);
    EXPECT_EQ(g.gm().GetPoint(), start + 1000) << "a second opening pays nothing";
    EXPECT_EQ(g.openCount(), 4) << "nor counts towards the video";
    EXPECT_EQ(g.present(0).Read, 1);
    g.Settle();
    EXPECT_EQ(players.ReadCountOf(id), 2) << "every opening is a read";
    g.Back();

    g.GameSeconds(601);
    ASSERT_EQ(g.presents().presentDatas.size(), 1u);
    EXPECT_EQ(g.IdOf(0), id);
    EXPECT_EQ(g.present(0).Read, 0);
    EXPECT_EQ(g.present(0).ReadCount, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const int32_t before = g.gm().GetPoint();  // the camp's income came meanwhile
    g.ClickLabel(0);
    g.Frames(1);
    EXPECT_EQ(g.gm().GetPoint(), before + 1000) << "fetched again, it pays again";
    EXPECT_EQ(g.openCount(), 5);
}

// Guards against a read that failed poisoning the record: the client keeps a failed increment
// and adds it to the next one, which the backend refuses (a read counts one), so every later
// read of that present would be lost too.
TEST_F(PresentsTest, AReadThatCouldNotBeCountedDoesNotSpoilTheNextOne) {
    players.Send("friend", 6);
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 1u);
    const std::string id = g.IdOf(0);
    g.Offline();
    g.ClickLabel(0);
    EXPECT_TRUE(g.window().IsOpen()) << "a read that fails still opens";
    EXPECT_EQ(g.present(0).Read, 1);
    g.Frames(3);  // the offline failure arrives
    g.Back();
    g.Connect(server);
    g.LogIn();
    g.ClickLabel(0);
    g.Settle();
    EXPECT_EQ(players.ReadCountOf(id), 1);
}

// Guards against a timer that fetches more or less often than every 600 s of game time, and a
// failed fetch that leaves the old presents, their tags or their mats standing or keeps the
// next fetch from placing them again.
TEST_F(PresentsTest, FetchesComeEveryTenMinutesAndAFailedOneLeavesThePlanetEmptyUntilTheNext) {
    for (int i = 0; i < 3; ++i) players.Send("sender" + std::to_string(i), 10 + i);
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 3u);
    const float due = g.presents().delayTime;
    EXPECT_GT(due, 590.0f);
    EXPECT_LE(due, 600.0f);
    Engine::Handle<Engine::GameObject> first = g.presents().objPool[0];
    g.front->RunFrames(static_cast<int>(due) - 1, 1.0);
    EXPECT_EQ(g.presents().objPool[0], first) << "no fetch before it is due";
    g.GameSeconds(3);
    EXPECT_FALSE(first) << "the fetch at 600 s replaced the copies";
    ASSERT_EQ(g.presents().presentDatas.size(), 3u);

    server.Stop();
    g.GameSeconds(601);
    g.Frames(2);
    EXPECT_TRUE(g.presents().presentDatas.empty());
    EXPECT_TRUE(g.presents().objPool.empty());
    EXPECT_EQ(g.Labels(), std::vector<bool>(g.labels().textList.size(), false));
    EXPECT_FALSE(MatShown(*g.rt, 0));
    server.Start();
    g.GameSeconds(300);
    EXPECT_TRUE(g.presents().presentDatas.empty()) << "no fetch is tried before the next one is due";
    g.GameSeconds(301);
    EXPECT_EQ(g.presents().presentDatas.size(), 3u);
    EXPECT_EQ(g.Labels()[0], true);
}

// Guards against a fetch that needs a user: one without gives no query (it would ask with no
// name to filter on) and tries again a second later, not ten minutes later.
TEST_F(PresentsTest, WithoutALoggedInUserTheFetchWaitsForOne) {
    players.Send("friend", 2);
    Game g(server, /*online=*/false);
    g.GameSeconds(5);
    EXPECT_LE(g.presents().delayTime, 1.0f);
    g.Connect(server);
    g.GameSeconds(5);
    EXPECT_TRUE(g.presents().presentDatas.empty());
    EXPECT_LE(g.presents().delayTime, 1.0f);
    g.SignUp("late");
    g.GameSeconds(2);
    ASSERT_EQ(g.presents().presentDatas.size(), 1u);
    EXPECT_GT(g.presents().delayTime, 590.0f);
}

// Guards against a present of a decoration this game does not have crashing the placement or
// taking a marker with nothing on it (a tag over an empty mat).
TEST_F(PresentsTest, APresentOfAnUnknownDecorationIsLeftOut) {
    players.Send("future", 99);
    players.Send("friend", 5);
    players.Read(players.Send("later", 7), 1);
    Game g(server);
    ASSERT_EQ(g.presents().presentDatas.size(), 2u);
    EXPECT_EQ(g.present(0).DecoId, 5) << "the next present takes the first marker";
    EXPECT_EQ(g.present(1).DecoId, 7);
    EXPECT_EQ(g.presents().objPool.size(), 2u);
    EXPECT_EQ(g.Labels()[0], true);
    EXPECT_EQ(g.Labels()[2], false);
    EXPECT_FALSE(MatShown(*g.rt, 2));
}

// Guards against scene markers that a new player would not see presents at: the first ones must
// lie inside the ore works' first reach and in the first view, and none where the camp's
// buildings are moved to.
TEST(PresentMarkers, TheFirstLieInTheFirstViewAndReachAndNoneInTheCampsEditArea) {
    GameTests::Game g;
    g.Start();
    const std::vector<Engine::Vector3> markers = MarkerPositions(*g.rt);
    ASSERT_GE(markers.size(), 10u);
    std::set<std::pair<float, float>> distinct;
    Engine::Camera* cam = Engine::Camera::main();
    const Velbrook::CampGroup& group = *g.camp().GetFirstGroup();
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE("marker " + std::to_string(i));
        const Engine::Vector3 m = markers[i];
        distinct.insert({m.x, m.z});
        EXPECT_EQ(m.y, 0);
        EXPECT_GT(Engine::Vector3::Distance(m, group.decoPos), Velbrook::CampManager::CampEditArea);
        EXPECT_EQ(g.camp().CheckOreArea(m), i < 6);
        const Engine::Vector3 s = cam->WorldToScreenPoint(m + Engine::Vector3{0, 1.5f, 0});
        const bool inView = s.z > 0 && s.x > 0 && s.x < Engine::Screen::width() && s.y > 0 && s.y < Engine::Screen::height();
        if (i < 4) {
            EXPECT_TRUE(inView);
        }
    }
    EXPECT_EQ(distinct.size(), markers.size());
}

}  // namespace

namespace {

// Guards against a long message cut off at the paper's edge with no way to read the rest, a
// window that opens scrolled to where the previous message was left, and an opening without a
// present that shows an empty window.
TEST(MessageWindow, ALongMessageScrollsFromItsFirstLineAndAShortOneFitsThePaper) {
    GameTests::Game g;
    g.Start();
    Velbrook::MessageMenu& window = *g.gm().UIManager->messageMenu;
    window.Open(nullptr);
    EXPECT_FALSE(window.IsOpen());

    Engine::RectTransform& text = *window.message->rectTransform();
    const float paper = text.transform().parent()->gameObject()->GetComponent<Engine::RectTransform>()->CanvasRect().height;
    PresentData present;
    present.DecoId = 14;
    present.PlayerName = "Mira";
    for (int i = 0; i < 20; ++i) present.Message += "とても長いメッセージです。";
    window.Open(&present);
    g.front->RunFrames(30, kFrame);
    ASSERT_TRUE(window.IsOpen());
    const float lines = static_cast<float>(window.message->Layout().lines.size());
    EXPECT_GT(lines * window.message->Layout().lineHeight, paper) << "the test's message is a long one";
    EXPECT_FLOAT_EQ(text.CanvasRect().height, lines * window.message->Layout().lineHeight);
    text.anchoredPosition.y = 200;  // scrolled down by the player

    present.Message = "みじかい";
    window.Open(&present);
    EXPECT_FLOAT_EQ(text.CanvasRect().height, paper);
    EXPECT_EQ(text.anchoredPosition.y, 0);
    EXPECT_EQ(window.nameText->text, "Mira");
    ASSERT_TRUE(window.sampleImage->sprite);
    EXPECT_EQ(window.sampleImage->sprite->name, g.gm().DecoManager->GetDecoDataById(14)->decoIcon.name);
}

}  // namespace
