// Sending presents in the shipped game scene "game_01" against a real velbrook-server on
// loopback: the send window opened from the pop-up's present button, the record it saves, the
// free-use gate "video2", the sending limit, and the camp window's sent-presents page (its rows,
// collecting the points of the reads, deleting). Pressed as a player would through the real
// event system; other players read the presents from clients of their own, never as the owner
// and never twice within a second on one record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "deco/DecoManager.h"
#include "engine/services/ScriptedAdService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/services/backend/BackendSystem.h"
#include "engine/services/backend/HttpBackendService.h"
#include "field/PlayerControl.h"
#include "online/AppManager.h"
#include "online/PresentRecord.h"
#include "online/SendMenu.h"
#include "program/ScenarioSteps.h"
#include "server/EmbeddedServer.h"
#include "tests/game/GameFixture.h"
#include "ui/CampMenu.h"
#include "ui/CommonDialog.h"
#include "ui/UIManager.h"

using Engine::BackendObject;
using Engine::BackendObjectPtr;
using Engine::BackendQuery;
using Velbrook::CampMenu;
using Velbrook::SendMenu;
namespace P = Velbrook::PresentRecord;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kDefaultMessage = "わたしのキャンプから、ささやかなおくりものです。";
const std::string kPage = "windowObj/presentObj/scroll/viewport/content/";

using Clock = std::chrono::steady_clock;

// velbrook-server in a folder of its own, on a port that stays the same across a restart.
class Server {
public:
    Server() {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("velbrook-sending-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        Start();
    }
    ~Server() {
        Stop();
        std::filesystem::remove_all(folder);
    }
    void Start() {
        VelbrookServer::ServerSettings s;
        s.port = port;
        s.database = "sqlite:" + (folder / "backend.sqlite").string();
        s.appId = "app";
        s.restKey = "key";
        s.logRequests = false;
        s.authBurst = 1000;
        server = std::make_unique<VelbrookServer::EmbeddedServer>();
        auto started = server->Start(s);
        ASSERT_TRUE(started.ok()) << started.error();
        url = started.value();
        port = server->Port();
    }
    void Stop() {
        if (server) server->Stop();
        server.reset();
    }
    std::unique_ptr<Engine::HttpBackendService> NewClient(Engine::MainThreadQueue& queue) const {
        return std::make_unique<Engine::HttpBackendService>(Engine::BackendConfig{url, "app", "key", 2, 2}, queue);
    }

    std::string url;

private:
    std::filesystem::path folder;
    std::unique_ptr<VelbrookServer::EmbeddedServer> server;
    int port = 0;
};

// A client of another device, draining its own main-thread queue.
struct Device {
    Engine::MainThreadQueue queue;
    std::unique_ptr<Engine::HttpBackendService> service;
    std::map<std::string, Clock::time_point> lastRead;  // by record id

    explicit Device(const Server& server) : service(server.NewClient(queue)) {}

    template <class Start>
    Engine::Result<void> Await(Start start) {
        std::optional<Engine::Result<void>> outcome;
        start([&](const Engine::Result<void>& r) { outcome = r; });
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!outcome && Clock::now() < deadline) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return outcome.value_or(Engine::Fail("no completion"));
    }
    std::vector<BackendObjectPtr> Find(const BackendQuery& q) {
        std::optional<Engine::Result<std::vector<BackendObjectPtr>>> outcome;
        service->Find(q, [&](const Engine::Result<std::vector<BackendObjectPtr>>& r) { outcome = r; });
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!outcome && Clock::now() < deadline) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error() : "no completion");
        return outcome && outcome->ok() ? outcome->value() : std::vector<BackendObjectPtr>{};
    }
    // The player's own presents, as the sent-presents page asks for them but without a limit.
    std::vector<BackendObjectPtr> SentBy(const std::string& user) {
        return Find(BackendQuery(P::kClass).WhereEqualTo(P::kUserName, user).OrderByAscending(P::kCreateDate));
    }
    // One opening of the message, as a receiver counts it.
    void Read(const std::string& objectId) {
        auto found = Find(BackendQuery(P::kClass).WhereEqualTo("objectId", objectId));
        ASSERT_EQ(found.size(), 1u);
        auto it = lastRead.find(objectId);
        if (it != lastRead.end()) std::this_thread::sleep_until(it->second + std::chrono::milliseconds(1050));
        auto read = Await([&](auto done) { service->IncrementAndSave(found[0], P::kReadCount, 1, done); });
        ASSERT_TRUE(read.ok()) << read.error();
        lastRead[objectId] = Clock::now();
    }
};

// The game scene with a scripted rewarded-video service and the backend of the test's choosing.
struct SendGame {
    enum class Account { SignedUp, None, Offline };

    Server server;
    GameTests::CountingPrefs* prefs = nullptr;
    Engine::ScriptedClock* clock = nullptr;
    Engine::ScriptedAdService* ads = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;
    Device observer{server};
    std::vector<std::unique_ptr<Device>> readers;
    std::string owner;  // the account's user name: the sender of the player's presents

    explicit SendGame(const Velbrook::PlayerData& record, Account account = Account::SignedUp) {
        Engine::Services s;
        auto p = std::make_unique<GameTests::CountingPrefs>();
        prefs = p.get();
        s.preferences = std::move(p);
        auto c = std::make_unique<Engine::ScriptedClock>(GameTests::At("2026-05-01T10:00:00"));
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(1);
        auto a = std::make_unique<Engine::ScriptedAdService>();
        ads = a.get();
        s.ads = std::move(a);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", GameTests::TestItemTable());
        GameTests::PastFirstStart(*prefs->inner);
        Velbrook::LocalDataCreater store(*prefs->inner);
        EXPECT_TRUE(store.Save("savedata", record));
        // Before any restart of the server below, which a client connecting at that moment could
        // meet half way.
        EXPECT_TRUE(observer.Await([&](auto done) { observer.service->SignUp("observer", "observer-pass", done); }).ok());
        if (account != Account::Offline)
            rt->System<Engine::BackendSystem>().SetService(server.NewClient(rt->mainThread()));
        // No one logged in: the backend could not be reached when the account signed up.
        if (account == Account::None) server.Stop();
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(kFrame);
        rt->Find("Player")->GetComponent<Velbrook::PlayerControl>()->enabled = false;
        // The account's sign-up and log-in at the start.
        Until([&] { return rt->System<Engine::BackendSystem>().InFlight() == 0; });
        if (account == Account::None) server.Start();
        owner = Backend().CurrentUserName().value_or("");
        EXPECT_EQ(owner.empty(), account != Account::SignedUp);
    }

    Engine::BackendService& Backend() { return rt->System<Engine::BackendSystem>().Service(); }
    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    Velbrook::PlayerData& record() { return *gm().playerData; }
    Velbrook::UIManager& ui() { return *gm().UIManager; }
    CampMenu& menu() { return *ui().campMenu; }
    SendMenu& send() { return *menu().sendMenu; }
    Velbrook::DecoManager& decos() { return *gm().DecoManager; }
    Velbrook::CommonDialog& dialog() { return *ui().commonDialog; }

    void Frames(int n) { front->RunFrames(n, kFrame); }
    // Frames, with the real time the backend's answers need, until `done` (at most 10 s).
    void Until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < deadline) {
            front->Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "the game did not get there in 10 s";
    }
    // Frames for `seconds` of real time: long enough for any loopback answer to have arrived.
    void Settle(double seconds = 0.3) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            front->Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Click(const std::string& path) {
        auto clicked = Velbrook::Cli::Click(*rt, path, [this](int n) { Frames(n); });
        ASSERT_TRUE(clicked) << clicked.error();
    }

    // The camp window open on its decoration page, the first standing decoration under edit.
    void OpenDecorations() {
        Click("drawer/menuButton");
        Frames(30);
        Click("menuContent/campButton");
        Frames(30);
        Click("tabs/decoButtorn");
        Frames(20);
    }
    // The pop-up's present button and the sent-list query's answer.
    void PressPresent() {
        ASSERT_NE(decos().GetEditDeco(), nullptr) << "a decoration is under edit";
        Click("campEditMenu/editPresent");
        Until([&] { return send().IsOpen() || dialog().windowObj->activeSelf(); });
        Frames(15);  // the opening animation
    }
    // From the decoration page: a present of the first standing decoration with what the input
    // holds, waited for until the backend has it.
    void SendFromDecorations() {
        const size_t before = observer.SentBy(owner).size();
        PressPresent();
        ASSERT_TRUE(send().IsOpen());
        Click("panel/sendButton");
        Until([&] { return observer.SentBy(owner).size() == before + 1; });
        CloseDialog();
    }
    void CloseDialog() {
        if (!dialog().windowObj->activeSelf()) return;
        Frames(15);
        Click("CommonDialog/windowObj/panel/singleButton");
        Frames(15);
    }
    // A present the player sent earlier, saved as the game would.
    BackendObjectPtr Sent(int32_t decoId, const std::string& message) {
        auto p = std::make_shared<BackendObject>(P::kClass);
        p->Set(P::kUserName, owner);
        p->Set(P::kPlayerName, "Mira");
        p->Set(P::kMessage, message);
        p->Set(P::kDecoId, decoId);
        p->Set(P::kReadCount, 0);
        p->Set(P::kPointCount, 0);
        std::optional<Engine::Result<void>> saved;
        Backend().Save(p, [&](const Engine::Result<void>& r) { saved = r; });
        Until([&] { return saved.has_value(); });
        EXPECT_TRUE(saved && saved->ok()) << (saved ? saved->error() : "");
        // Records of one millisecond would be ordered by their random ids.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return p;
    }
    // `times` openings by other players, spread over readers so that none reads one record
    // twice within a second.
    void ReadBy(const std::string& objectId, int times, size_t readerCount = 9) {
        while (readers.size() < readerCount) {
            readers.push_back(std::make_unique<Device>(server));
            Device& d = *readers.back();
            const std::string name = "reader-" + std::to_string(readers.size());
            ASSERT_TRUE(d.Await([&](auto done) { d.service->SignUp(name, name + "-pass", done); }).ok());
        }
        for (int i = 0; i < times; ++i) readers[static_cast<size_t>(i) % readerCount]->Read(objectId);
    }
    BackendObjectPtr Stored(const std::string& objectId) {
        auto found = observer.Find(BackendQuery(P::kClass).WhereEqualTo("objectId", objectId));
        return found.size() == 1 ? found[0] : nullptr;
    }

    // The sent-presents page, asked again through its tab; waits for the rows to show `rows`.
    void ShowSentPage(size_t rows) {
        Click("tabs/sendButton");
        Until([&] { return menu().presentList.size() == rows && RowsUpToDate(); });
        Frames(2);
    }
    bool RowsUpToDate() {
        auto mine = observer.SentBy(owner);
        if (mine.size() < menu().presentList.size()) return false;
        for (size_t i = 0; i < menu().presentList.size(); ++i)
            if (Text(Row(i) + "read_num") != std::to_string(P::Int(*mine[i], P::kReadCount))) return false;
        return true;
    }
    static std::string Row(size_t i) { return kPage + "Present" + std::to_string(i) + "/"; }
    std::string Text(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        if (!t) return "<no " + path + ">";
        auto* text = t->gameObject()->GetComponent<Engine::Text>();
        return text ? text->text : "<not a text>";
    }
    bool Shown(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        return t && t->gameObject()->activeInHierarchy();
    }
    void SetPoints(int32_t points) {
        gm().AddPoint(points - gm().GetPoint());
        Frames(1);
    }
};

// A camp with `standing` copies of decoration 3 set up by the first group.
Velbrook::PlayerData Camp(int standing = 1) {
    Velbrook::PlayerData p;
    p.decoData = Velbrook::NewRecordList<Velbrook::DecoSaveData>();
    for (int i = 0; i < standing; ++i) {
        auto d = std::make_shared<Velbrook::DecoSaveData>();
        d->uniqueID = 3;
        d->groupID = 1;
        d->editX = static_cast<float>(i) * 1.5f - 1;
        d->editY = 6;
        p.decoData->Add(d);
    }
    return p;
}

}  // namespace

// Guards against a send window that shows another decoration or name, loses what was typed when
// it closes, sends an empty message instead of the default one, writes wrong keys or counts,
// takes the decoration away, or cannot send the same decoration twice; and against a present
// listed anywhere but last on the sender's page.
TEST(SendMenu, APresentOfAStandingDecorationGoesWithTheDefaultMessageAndTheDecorationStays) {
    SendGame g(Camp());
    g.Sent(5, "an earlier present");
    g.OpenDecorations();
    Velbrook::DecoBase* deco = g.decos().GetEditDeco();
    ASSERT_NE(deco, nullptr);
    g.PressPresent();
    ASSERT_TRUE(g.send().IsOpen());
    EXPECT_EQ(g.send().editDeco.Get(), deco);
    ASSERT_TRUE(g.send().sampleImage->sprite);
    EXPECT_EQ(g.send().sampleImage->sprite->name, g.decos().GetDecoDataById(3)->decoIcon.name);
    EXPECT_EQ(g.send().nameText->text, "Mira");
    EXPECT_EQ(g.menu().state, CampMenu::State::Send);
    EXPECT_TRUE(g.Shown("windowObj/presentObj"));
    EXPECT_FALSE(g.Shown("windowObj/decoObj"));
    EXPECT_FALSE(g.decos().IsEdit()) << "the edit ended";
    EXPECT_FALSE(g.ui().campEditMenu->activeSelf());
    EXPECT_EQ(g.send().defaultText->text, kDefaultMessage);

    // What is typed stays while the window closes (here by the decoration tab) and opens again.
    g.Click("panel/inputField");
    ASSERT_TRUE(Velbrook::Cli::Type("やあ"));
    g.Frames(2);
    g.Click("tabs/decoButtorn");
    g.Frames(20);
    EXPECT_FALSE(g.send().IsOpen()) << "another page closes the send window";
    g.PressPresent();
    EXPECT_EQ(g.send().inputField->text, "やあ");
    // Erased again: the empty input sends the default message.
    g.Click("panel/inputField");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Velbrook::Cli::Key("Backspace"));
        g.Frames(1);
    }
    ASSERT_TRUE(Velbrook::Cli::Key("Enter"));
    g.Frames(1);
    ASSERT_EQ(g.send().inputField->text, "");

    g.Click("panel/sendButton");
    EXPECT_EQ(g.send().inputField->text, kDefaultMessage) << "the input shows what was sent";
    ASSERT_TRUE(g.dialog().windowObj->activeSelf());
    EXPECT_EQ(g.dialog().messageText->text, SendMenu::kSentMessage);
    EXPECT_TRUE(g.dialog().singleButton->gameObject()->activeSelf());
    g.Frames(20);
    EXPECT_FALSE(g.send().IsOpen()) << "sending closes the window";
    g.Until([&] { return g.observer.SentBy(g.owner).size() == 2; });
    const BackendObjectPtr sent = g.observer.SentBy(g.owner).back();
    EXPECT_EQ(P::Text(*sent, P::kUserName), g.owner);
    EXPECT_EQ(P::Text(*sent, P::kPlayerName), "Mira");
    EXPECT_EQ(P::Text(*sent, P::kMessage), kDefaultMessage);
    EXPECT_EQ(P::Int(*sent, P::kDecoId), 3);
    EXPECT_EQ(sent->GetInt(P::kReadCount), 0);
    EXPECT_EQ(sent->GetInt(P::kPointCount), 0);
    EXPECT_EQ(g.decos().GetEditDecoCount(3), 1) << "the decoration still stands";
    g.CloseDialog();
    g.ShowSentPage(2);
    EXPECT_EQ(g.Text(SendGame::Row(0) + "message"), "an earlier present");
    EXPECT_EQ(g.Text(SendGame::Row(1) + "message"), kDefaultMessage) << "the newest is listed last";

    // The same decoration again, with the message the input kept.
    g.Click("tabs/decoButtorn");
    g.Frames(20);
    ASSERT_EQ(g.decos().GetEditDeco(), deco);
    g.SendFromDecorations();
    const auto mine = g.observer.SentBy(g.owner);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(P::Int(*mine[2], P::kDecoId), 3);
    EXPECT_EQ(P::Text(*mine[2], P::kMessage), kDefaultMessage);
    EXPECT_EQ(g.decos().GetEditDecoCount(3), 1);
}

// Guards against a confirmation held back by a save that fails, or a page that shows a present
// the backend never stored.
TEST(SendMenu, ASendWhoseSaveFailsStillConfirmsAndNothingShowsOnThePage) {
    SendGame g(Camp());
    g.Sent(5, "an earlier present");
    g.OpenDecorations();
    g.PressPresent();
    ASSERT_TRUE(g.send().IsOpen());
    g.server.Stop();
    g.Click("panel/sendButton");
    ASSERT_TRUE(g.dialog().windowObj->activeSelf()) << "the confirmation comes before the answer";
    EXPECT_EQ(g.dialog().messageText->text, SendMenu::kSentMessage);
    g.Until([&] { return g.rt->System<Engine::BackendSystem>().InFlight() == 0; });
    g.server.Start();
    g.CloseDialog();
    g.ShowSentPage(1);
    EXPECT_EQ(g.Text(SendGame::Row(0) + "message"), "an earlier present");
    EXPECT_EQ(g.observer.SentBy(g.owner).size(), 1u);
}

// Guards against the gate counting the eleventh send as due, sending before the video has ended,
// holding a skipped video's present back, or not starting the count again after the video.
TEST(SendMenu, TheEleventhSendIsFreeAndTheTwelfthWaitsForAVideoEvenOneSkipped) {
    SendGame g(Camp());
    g.ads->SetReady(SendMenu::kPlacement, true);
    g.record().openCount = 10;
    g.OpenDecorations();
    g.SendFromDecorations();
    EXPECT_EQ(g.record().openCount, 11);
    EXPECT_TRUE(g.ads->shown().empty()) << "the eleventh send after a reset is free";

    g.Click("tabs/decoButtorn");
    g.Frames(20);
    g.PressPresent();
    g.Click("panel/sendButton");
    EXPECT_EQ(g.ads->shown(), std::vector<std::string>{SendMenu::kPlacement});
    g.Settle();
    EXPECT_EQ(g.observer.SentBy(g.owner).size(), 1u) << "nothing is sent before the video ends";
    EXPECT_FALSE(g.dialog().windowObj->activeSelf());
    EXPECT_EQ(g.record().openCount, 11);
    ASSERT_TRUE(g.ads->Finish(Engine::ShowResult::Skipped));
    g.Until([&] { return g.observer.SentBy(g.owner).size() == 2; });
    EXPECT_EQ(g.record().openCount, 0);
    EXPECT_EQ(g.dialog().messageText->text, SendMenu::kSentMessage);
}

// Guards against a record without a sender (nobody could find it again to collect or delete),
// a free use spent on a send that cannot happen, and a window that closes over the typed text.
TEST(SendMenu, WithNoBackendUserNothingIsSentAndThePlayerIsToldTheConnectionIsNotReady) {
    for (SendGame::Account account : {SendGame::Account::None, SendGame::Account::Offline}) {
        SCOPED_TRACE(account == SendGame::Account::None ? "no one logged in" : "offline");
        SendGame g(Camp(), account);
        g.record().openCount = 4;
        g.OpenDecorations();
        Velbrook::DecoBase* deco = g.decos().GetEditDeco();
        ASSERT_NE(deco, nullptr);
        // The present button's query has no one to ask for: nothing opens.
        g.menu().EditPresent();
        g.Settle();
        EXPECT_FALSE(g.send().IsOpen());
        EXPECT_FALSE(g.dialog().windowObj->activeSelf());

        g.send().Open(deco);
        g.Frames(15);
        g.send().inputField->text = "こんにちは";
        g.Click("panel/sendButton");
        ASSERT_TRUE(g.dialog().windowObj->activeSelf());
        EXPECT_EQ(g.dialog().messageText->text, SendMenu::kNotConnectedMessage);
        g.Settle();
        EXPECT_TRUE(g.send().IsOpen());
        EXPECT_EQ(g.send().inputField->text, "こんにちは");
        EXPECT_EQ(g.record().openCount, 4);
        EXPECT_TRUE(g.observer.Find(BackendQuery(P::kClass)).empty());
    }
}

// Guards against a window that a close in progress hides after it was handed a decoration again.
TEST(SendMenu, OpenedAgainWhileClosingItStaysOpen) {
    SendGame g(Camp(), SendGame::Account::Offline);
    g.OpenDecorations();
    Velbrook::DecoBase* deco = g.decos().GetEditDeco();
    g.send().Open(deco);
    g.Frames(30);
    g.send().Close();
    g.Frames(3);
    ASSERT_TRUE(g.send().IsOpen()) << "still closing";
    g.send().Open(deco);
    g.Frames(30);
    EXPECT_TRUE(g.send().IsOpen());
    EXPECT_FLOAT_EQ(g.send().windowObj->GetComponent<Engine::CanvasGroup>()->alpha, 1);
    g.send().Close();
    g.Frames(30);
    EXPECT_FALSE(g.send().IsOpen());
}

// Guards against the limit counted off by one, a refusal that ends the edit or opens the window
// anyway, and the limit dialog's text.
TEST(SentPresents, ThePresentButtonOpensTheSendWindowBelowTwentySentAndRefusesAtTwenty) {
    for (int sent : {19, 20}) {
        SCOPED_TRACE(std::to_string(sent) + " sent");
        SendGame g(Camp());
        for (int i = 0; i < sent; ++i) g.Sent(1 + i % 14, "present " + std::to_string(i));
        g.OpenDecorations();
        Velbrook::DecoBase* deco = g.decos().GetEditDeco();
        ASSERT_NE(deco, nullptr);
        g.PressPresent();
        if (sent < CampMenu::kSentLimit) {
            EXPECT_TRUE(g.send().IsOpen());
            EXPECT_EQ(g.send().editDeco.Get(), deco);
            EXPECT_EQ(g.menu().state, CampMenu::State::Send);
            EXPECT_FALSE(g.dialog().windowObj->activeSelf());
            g.Until([&] { return g.menu().presentList.size() == 19; });
        } else {
            ASSERT_TRUE(g.dialog().windowObj->activeSelf());
            EXPECT_EQ(g.dialog().messageText->text, CampMenu::kSentLimitMessage);
            EXPECT_FALSE(g.dialog().noButton->gameObject()->activeSelf());
            EXPECT_FALSE(g.send().IsOpen());
            EXPECT_EQ(g.menu().state, CampMenu::State::Deco);
            EXPECT_EQ(g.decos().GetEditDeco(), deco) << "the decoration stays under edit";
            EXPECT_TRUE(g.ui().campEditMenu->activeSelf());
        }
    }
}

// Guards against an answer acted on after the page it was asked from has gone: a send window
// over a closed camp window, or a camp window whose edit state says Send while it is shut.
TEST(SentPresents, ThePresentButtonsAnswerAfterTheWindowClosedOpensNothing) {
    SendGame g(Camp());
    g.OpenDecorations();
    g.menu().EditPresent();
    g.ui().OpenCamp();  // toggles the window shut before the answer comes
    g.Settle();
    EXPECT_FALSE(g.send().IsOpen());
    EXPECT_EQ(g.menu().state, CampMenu::State::None);
    EXPECT_FALSE(g.ui().IsCampEdit());
}

// Guards against rows in the wrong order, more than twenty, other players' presents listed, a
// row with another present's icon, message or count, and an unknown decoration drawn as a blank
// square; and against the tab that leaves an edit running under the page.
TEST(SentPresents, ThePageListsTheOldestTwentyOfThePlayersOwnPresents) {
    SendGame g(Camp());
    Device other(g.server);
    ASSERT_TRUE(other.Await([&](auto done) { other.service->SignUp("someone-else", "pass", done); }).ok());
    auto theirs = std::make_shared<BackendObject>(P::kClass);
    theirs->Set(P::kUserName, "someone-else");
    theirs->Set(P::kMessage, "not yours");
    theirs->Set(P::kDecoId, 1);
    theirs->Set(P::kReadCount, 0);
    theirs->Set(P::kPointCount, 0);
    ASSERT_TRUE(other.Await([&](auto done) { other.service->Save(theirs, done); }).ok());
    std::vector<int32_t> decoIds;
    for (int i = 0; i < 22; ++i) {
        decoIds.push_back(i == 5 ? 99 : 1 + i % 14);
        g.Sent(decoIds.back(), "m" + std::to_string(i));
    }
    g.ReadBy(g.observer.SentBy(g.owner)[2]->ObjectId(), 2);

    g.OpenDecorations();
    ASSERT_TRUE(g.decos().IsEdit());
    g.ShowSentPage(CampMenu::kSentLimit);
    EXPECT_EQ(g.menu().state, CampMenu::State::Send);
    EXPECT_TRUE(g.Shown("windowObj/presentObj"));
    EXPECT_FALSE(g.Shown("windowObj/decoObj"));
    EXPECT_FALSE(g.Shown("windowObj/campObj"));
    EXPECT_FALSE(g.decos().IsEdit()) << "the tab ends the edits";
    EXPECT_FALSE(g.ui().campEditMenu->activeSelf());
    EXPECT_EQ(g.menu().presentParent->transform().childCount(), CampMenu::kSentLimit) << "the old rows are gone";
    for (size_t i = 0; i < CampMenu::kSentLimit; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string row = SendGame::Row(i);
        EXPECT_EQ(g.Text(row + "message"), "m" + std::to_string(i));
        EXPECT_EQ(g.Text(row + "read_num"), i == 2 ? "2" : "0");
        EXPECT_EQ(g.Shown(row + "read_button"), i == 2);
        EXPECT_EQ(g.Shown(row + "no_read_icon"), i != 2);
        auto* icon = g.menu().presentList[i].row->transform().Find("icon")->gameObject();
        if (decoIds[i] == 99) {
            EXPECT_FALSE(icon->activeSelf());
        } else {
            ASSERT_TRUE(icon->GetComponent<Engine::Image>()->sprite);
            EXPECT_EQ(icon->GetComponent<Engine::Image>()->sprite->name, g.decos().GetDecoDataById(decoIds[i])->decoIcon.name);
        }
    }
    // Asked again, the page still holds twenty rows, not forty.
    g.ShowSentPage(CampMenu::kSentLimit);
    g.Frames(1);
    EXPECT_EQ(g.menu().presentParent->transform().childCount(), CampMenu::kSentLimit);
}

// Guards against paying per collection more than 3000 or other than 100 a new read, paying
// reads already paid, and a PointCount not brought up to the reads the row was made with.
TEST(SentPresents, CollectingPaysAHundredANewReadAtMostThreeThousand) {
    struct Case {
        const char* name;
        std::vector<int> reads;  // reads before each collection
        std::vector<int32_t> paid;
    };
    const Case cases[] = {
        {"read 3 times, nothing paid", {3}, {300}},
        {"read 45 times, 10 paid", {10, 35}, {1000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendGame g(Camp());
        const std::string id = g.Sent(7, "read me")->ObjectId();
        g.OpenDecorations();
        g.ShowSentPage(1);
        EXPECT_TRUE(g.Shown(SendGame::Row(0) + "no_read_icon")) << "nothing read, nothing to collect";
        EXPECT_FALSE(g.Shown(SendGame::Row(0) + "read_button"));
        int total = 0;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            g.ReadBy(id, c.reads[i]);
            total += c.reads[i];
            g.ShowSentPage(1);
            ASSERT_EQ(g.Text(SendGame::Row(0) + "read_num"), std::to_string(total));
            ASSERT_TRUE(g.Shown(SendGame::Row(0) + "read_button"));
            EXPECT_FALSE(g.Shown(SendGame::Row(0) + "no_read_icon"));
            const int32_t before = g.gm().GetPoint();
            g.Click(SendGame::Row(0) + "read_button");
            EXPECT_TRUE(g.menu().connecting);
            g.Until([&] { return !g.menu().connecting && g.Shown(SendGame::Row(0) + "no_read_icon"); });
            EXPECT_EQ(g.gm().GetPoint() - before, c.paid[i]);
            EXPECT_EQ(P::Int(*g.Stored(id), P::kPointCount), total);
            EXPECT_FALSE(g.Shown(SendGame::Row(0) + "read_button"));
        }
    }
}

// Guards against points paid for a collection the backend never stored: its PointCount stays
// where it was, so a game that pays anyway pays the same reads again at every press while the
// backend is down or the record gone. The reads stay to be collected once it answers again.
TEST(SentPresents, ACollectionTheBackendDidNotStorePaysNothing) {
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "the backend is down" : "the record was deleted from another device");
        SendGame g(Camp());
        const std::string id = g.Sent(7, "read me")->ObjectId();
        g.ReadBy(id, 2);
        g.OpenDecorations();
        g.ShowSentPage(1);
        ASSERT_TRUE(g.Shown(SendGame::Row(0) + "read_button"));
        if (down) {
            g.server.Stop();
        } else {
            Device phone(g.server);
            const Velbrook::AppManager& account = *g.rt->FindObjectOfType<Velbrook::AppManager>();
            ASSERT_TRUE(phone.Await([&](auto done) { phone.service->LogIn(account.accountId, account.accountPass, done); }).ok());
            auto gone = g.Stored(id);
            ASSERT_TRUE(phone.Await([&](auto done) { phone.service->Delete(gone, done); }).ok());
        }
        const int32_t before = g.gm().GetPoint();
        g.Click(SendGame::Row(0) + "read_button");
        g.Until([&] { return !g.menu().connecting; });
        g.Settle();
        EXPECT_EQ(g.gm().GetPoint(), before);
        if (!down) {
            EXPECT_TRUE(g.menu().presentList.empty()) << "the page was asked again";
            continue;
        }
        // The query after the failure failed too: the rows stay, the reads still to collect.
        ASSERT_EQ(g.menu().presentList.size(), 1u);
        EXPECT_TRUE(g.Shown(SendGame::Row(0) + "read_button"));
        g.server.Start();
        g.Click(SendGame::Row(0) + "read_button");
        g.Until([&] { return !g.menu().connecting && g.Shown(SendGame::Row(0) + "no_read_icon"); });
        EXPECT_EQ(g.gm().GetPoint() - before, 200) << "paid once, when stored";
        EXPECT_EQ(P::Int(*g.Stored(id), P::kPointCount), 2);
    }
}

// Guards against a second delete or collect while one is in flight: a dialog opened over it, a
// second PointCount written, points paid for the second row.
TEST(SentPresents, PressesWhileConnectingAreIgnoredWithoutADialog) {
    for (bool collectFirst : {true, false}) {
        SCOPED_TRACE(collectFirst ? "a collection in flight" : "a deletion in flight");
        SendGame g(Camp());
        const std::string first = g.Sent(7, "first")->ObjectId();
        const std::string second = g.Sent(8, "second")->ObjectId();
        g.ReadBy(first, 1);
        g.ReadBy(second, 1);
        g.OpenDecorations();
        g.ShowSentPage(2);
        const int32_t before = g.gm().GetPoint();
        if (collectFirst) {
            g.Click(SendGame::Row(0) + "read_button");
        } else {
            g.Click(SendGame::Row(0) + "delete_button");
            ASSERT_EQ(g.dialog().messageText->text, CampMenu::kDeleteMessage);
            g.Frames(15);
            g.Click("CommonDialog/windowObj/panel/yesButton");
        }
        ASSERT_TRUE(g.menu().connecting);
        // Pressed in the same frame: no answer can have come yet.
        auto press = [&](const char* part) {
            g.menu().presentList[1].row->transform().Find(part)->gameObject()->GetComponent<Engine::Button>()->onClick.Invoke();
        };
        press("read_button");
        press("delete_button");
        if (collectFirst) {
            EXPECT_FALSE(g.dialog().windowObj->activeSelf()) << "the delete press opened its dialog";
        }
        g.Until([&] { return !g.menu().connecting; });
        g.Settle();
        EXPECT_FALSE(g.dialog().windowObj->activeSelf());
        EXPECT_EQ(g.gm().GetPoint() - before, collectFirst ? 100 : 0);
        ASSERT_NE(g.Stored(second), nullptr);
        EXPECT_EQ(P::Int(*g.Stored(second), P::kPointCount), 0);
        EXPECT_EQ(g.Stored(first) != nullptr, collectFirst);
    }
}

// Guards against a delete without the player's yes, a "no" that deletes, and a page not asked
// again after the delete.
TEST(SentPresents, DeletingAsksFirstAndTheAnswerDecides) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        SendGame g(Camp());
        g.Sent(7, "first");
        g.Sent(8, "second");
        g.OpenDecorations();
        g.ShowSentPage(2);
        g.Click(SendGame::Row(0) + "delete_button");
        ASSERT_TRUE(g.dialog().windowObj->activeSelf());
        EXPECT_EQ(g.dialog().messageText->text, CampMenu::kDeleteMessage);
        EXPECT_TRUE(g.dialog().noButton->gameObject()->activeSelf());
        g.Frames(15);
        g.Click(yes ? "CommonDialog/windowObj/panel/yesButton" : "CommonDialog/windowObj/panel/noButton");
        EXPECT_EQ(g.menu().connecting, yes);
        if (yes) g.Until([&] { return !g.menu().connecting && g.menu().presentList.size() == 1; });
        g.Settle();
        const auto mine = g.observer.SentBy(g.owner);
        ASSERT_EQ(mine.size(), yes ? 1u : 2u);
        EXPECT_EQ(P::Text(*mine.back(), P::kMessage), "second");
        ASSERT_EQ(g.menu().presentList.size(), mine.size());
        EXPECT_EQ(g.Text(SendGame::Row(0) + "message"), yes ? "second" : "first");
    }
}
