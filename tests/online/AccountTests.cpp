// The installation's backend account through the program's own start-up (App) with the server
// inside the game over a database of the test's own: the first start signs up and keeps the pair
// (the password sealed, never in the clear in prefs.sqlite), later starts and resumes log in,
// a start without a backend keeps nothing, and a password an earlier version kept in the clear
// is still used and then sealed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/backend/BackendSystem.h"
#include "online/AppManager.h"
#include "program/App.h"

using Velbrook::AppManager;

namespace {

// XDG_DATA_HOME of the test's own, so that the shared database is the test's; secrets in the
// profile, whatever desktop the tests run on.
struct Home {
    std::filesystem::path root;
    Home() {
        static int n = 0;
        root = std::filesystem::temp_directory_path() / ("velbrook-account-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("VELBROOK_SECRET_STORE", "file", 1);
    }
    ~Home() { std::filesystem::remove_all(root); }
    std::string Profile(const char* name) const { return (root / "velbrook" / name).string(); }
};

struct Session {
    std::unique_ptr<Velbrook::Cli::App> app;
    Engine::LogCapture log;
    Session(const std::string& profile, bool offline = false) {
        Velbrook::Cli::Options o;
        o.dataDir = profile;
        o.scene = "game_01";
        if (offline) o.offline = true;
        else o.backendUrl = "local";
        auto created = Velbrook::Cli::App::Create(o, /*scriptedClock=*/true);
        EXPECT_TRUE(created) << (created ? "" : created.error());
        if (created) app = std::move(created.value());
        Frames(2);
        Drain();
    }
    Engine::BackendSystem& backend() { return app->runtime().System<Engine::BackendSystem>(); }
    AppManager& account() { return *app->runtime().FindObjectOfType<AppManager>(); }
    void Frames(int n) { app->front().RunFrames(n, 1.0 / 60); }
    void Drain() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (backend().InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(backend().InFlight(), 0) << "the backend did not answer within 10 s";
    }
    int Lines(const std::string& text) {
        int n = 0;
        for (const auto& l : log.Lines()) n += l.text == text;
        return n;
    }
    std::string Pref(const char* key) { return app->runtime().preferences().GetString(key, ""); }
};

std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Account, TheFirstStartSignsUpAndKeepsThePairLaterStartsAndResumesLogIn) {
    Home home;
    const std::string profile = home.Profile("p1");
    std::string id, pass;
    {
        Session first(profile);
        EXPECT_EQ(first.Lines("ユーザーの新規登録に成功"), 1);
        EXPECT_EQ(first.Lines("ログインに成功！"), 1);
        id = first.account().accountId;
        pass = first.account().accountPass;
        EXPECT_EQ(id.size(), 36u);
        EXPECT_EQ(pass.size(), 36u);
        EXPECT_NE(id, pass);
        EXPECT_EQ(first.Pref(AppManager::ACCOUNT_ID_KEY), id);
        EXPECT_EQ(first.backend().Service().CurrentUserName(), id);
        const std::string stored = first.Pref(AppManager::ACCOUNT_PASS_KEY);
        EXPECT_FALSE(stored.empty());
        EXPECT_EQ(stored.find(pass), std::string::npos);
    }
    EXPECT_EQ(FileText(std::filesystem::path(profile) / "prefs.sqlite").find(pass), std::string::npos)
        << "the password in the clear in prefs.sqlite";
    {
        Session later(profile);
        EXPECT_EQ(later.Lines("ユーザーの新規登録に成功"), 0);
        EXPECT_EQ(later.Lines("ログインに成功！"), 1);
        EXPECT_EQ(later.account().accountId, id);
        EXPECT_EQ(later.account().accountPass, pass);
        later.app->runtime().SetPaused(true);
        later.Frames(1);
        later.app->runtime().SetPaused(false);
        later.Frames(1);
        later.Drain();
        EXPECT_EQ(later.Lines("ログインに成功！"), 2) << "a resume logs in again";
    }
}

TEST(Account, AStartWithoutABackendKeepsNothingAndTheNextSignsUpWithANewPair) {
    Home home;
    const std::string profile = home.Profile("p1");
    std::string triedId;
    {
        Session offline(profile, /*offline=*/true);
        EXPECT_EQ(offline.Lines("ユーザーの新規登録に失敗: offline"), 1);
        triedId = offline.account().accountId;
        EXPECT_EQ(offline.Pref(AppManager::ACCOUNT_ID_KEY), "");
        EXPECT_EQ(offline.Pref(AppManager::ACCOUNT_PASS_KEY), "");
        // A resume logs in with the pair made up in this run, which no backend knows.
        offline.app->runtime().SetPaused(true);
        offline.Frames(1);
        offline.app->runtime().SetPaused(false);
        offline.Frames(1);
        offline.Drain();
        EXPECT_EQ(offline.Lines("ログインに失敗: offline"), 1);
    }
    Session online(profile);
    EXPECT_EQ(online.Lines("ユーザーの新規登録に成功"), 1);
    EXPECT_NE(online.account().accountId, triedId);
    EXPECT_EQ(online.Pref(AppManager::ACCOUNT_ID_KEY), online.account().accountId);
}

TEST(Account, APasswordKeptInTheClearByAnEarlierVersionLogsInAndIsSealed) {
    Home home;
    const std::string profile = home.Profile("p1");
    std::string id, pass;
    {
        Session first(profile);
        id = first.account().accountId;
        pass = first.account().accountPass;
        // As an earlier version stored it.
        ASSERT_EQ(first.app->runtime().preferences().SetString(AppManager::ACCOUNT_PASS_KEY, pass), Engine::WriteStatus::Ok);
    }
    Session later(profile);
    EXPECT_EQ(later.Lines("ログインに成功！"), 1);
    EXPECT_EQ(later.account().accountPass, pass);
    const std::string stored = later.Pref(AppManager::ACCOUNT_PASS_KEY);
    EXPECT_NE(stored, pass);
    EXPECT_EQ(stored.rfind("v1:", 0), 0u) << "sealed again";
}
