// The game's backend client against a real velbrook-server on loopback. Guards against
// completions that run off the main thread or inside the call, requests that overtake each other
// (a query sent before the log-in it follows), lost unsaved changes after a failed save, and
// error messages that do not carry the server's reason.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/services/backend/HttpBackendService.h"
#include "server/EmbeddedServer.h"

namespace {

using Engine::BackendObject;
using Engine::BackendObjectPtr;
using Engine::BackendQuery;
using Engine::Result;

class BackendClient : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("velbrook-backend-" + std::to_string(rd()));
        VelbrookServer::ServerSettings s;
        s.port = 0;
        s.database = "sqlite:" + (folder / "backend.sqlite").string();
        s.appId = "app";
        s.restKey = "key";
        s.logRequests = false;
        s.authBurst = 1000;
        s.readIntervalSeconds = 0;  // a test reads one present three times in a row
        auto url = server.Start(s);
        ASSERT_TRUE(url.ok()) << url.error();
        baseUrl = url.value();
    }
    void TearDown() override {
        server.Stop();
        std::filesystem::remove_all(folder);
    }

    std::unique_ptr<Engine::HttpBackendService> NewClient(const std::string& url = "") {
        return std::make_unique<Engine::HttpBackendService>(Engine::BackendConfig{url.empty() ? baseUrl : url, "app", "key", 2, 2},
                                                            queue);
    }

    // Drains like the frame loop until `done` is true (at most 10 s).
    template <class F>
    void RunFramesUntil(F done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "completion did not arrive";
    }

    // Runs one operation to its completion and returns what it reported.
    template <class Start>
    Result<void> Await(Start start) {
        std::optional<Result<void>> outcome;
        start([&](const Result<void>& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            outcome = r;
        });
        EXPECT_FALSE(outcome.has_value()) << "a completion never runs inside the call";
        RunFramesUntil([&] { return outcome.has_value(); });
        return outcome.value_or(Engine::Fail("no completion"));
    }

    std::vector<BackendObjectPtr> Find(Engine::BackendService& service, const BackendQuery& q) {
        std::optional<Result<std::vector<BackendObjectPtr>>> outcome;
        service.Find(q, [&](const Result<std::vector<BackendObjectPtr>>& r) { outcome = r; });
        RunFramesUntil([&] { return outcome.has_value(); });
        EXPECT_TRUE(outcome->ok()) << outcome->error();
        return outcome->ok() ? outcome->value() : std::vector<BackendObjectPtr>{};
    }

    BackendObjectPtr NewPresent(const std::string& user, int decoId) {
        auto p = std::make_shared<BackendObject>("Present");
        p->Set("UserName", user);
        p->Set("PlayerName", "name of " + user);
        p->Set("Message", "from " + user);
        p->Set("DecoId", decoId);
        p->Set("ReadCount", 0);
        p->Set("PointCount", 0);
        return p;
    }

    std::filesystem::path folder;
    VelbrookServer::EmbeddedServer server;
    std::string baseUrl;
    Engine::MainThreadQueue queue;
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(BackendClient, sender_and_receiver_exchange_a_present) {
    auto sender = NewClient();
    auto receiver = NewClient();
    ASSERT_TRUE(Await([&](auto done) { sender->SignUp("sender-id", "sender-pass", done); }).ok());
    ASSERT_TRUE(Await([&](auto done) { receiver->SignUp("receiver-id", "receiver-pass", done); }).ok());
    EXPECT_EQ(sender->CurrentUserName(), "sender-id");

    auto first = NewPresent("sender-id", 11);
    auto second = NewPresent("sender-id", 12);
    ASSERT_TRUE(Await([&](auto done) { sender->Save(first, done); }).ok());
    ASSERT_TRUE(Await([&](auto done) { sender->Save(second, done); }).ok());
    EXPECT_FALSE(first->ObjectId().empty());
    EXPECT_FALSE(first->CreatedAt().empty());
    EXPECT_FALSE(first->IsDirty());

    // The receiver's fetch: others' presents, least read first, at most 10.
    auto others = Find(*receiver, BackendQuery("Present")
                                      .WhereNotEqualTo("UserName", "receiver-id")
                                      .OrderByAscending("ReadCount")
                                      .Limit(10));
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0]->GetString("PlayerName"), "name of sender-id");
    BackendObjectPtr got = others[0]->GetInt("DecoId") == 11 ? others[0] : others[1];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Await([&](auto done) { receiver->IncrementAndSave(got, "ReadCount", 1, done); }).ok());
    EXPECT_EQ(got->GetInt("ReadCount"), 3);

    // The sender's list: own presents, oldest first, at most 20.
    auto mine = Find(*sender, BackendQuery("Present").WhereEqualTo("UserName", "sender-id").OrderByAscending("createdAt").Limit(20));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->ObjectId(), first->ObjectId());
    EXPECT_EQ(mine[0]->GetInt("ReadCount"), 3);
    mine[0]->Set("PointCount", 3);
    ASSERT_TRUE(Await([&](auto done) { sender->Save(mine[0], done); }).ok());
    ASSERT_TRUE(Await([&](auto done) { sender->Delete(mine[1], done); }).ok());
    auto left = Find(*receiver, BackendQuery("Present"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->GetInt("PointCount"), 3);
}

TEST_F(BackendClient, failures_report_the_servers_reason_and_keep_state) {
    auto client = NewClient();
    ASSERT_TRUE(Await([&](auto done) { client->SignUp("someone", "right", done); }).ok());
    auto second = NewClient();
    Result<void> taken = Await([&](auto done) { second->SignUp("someone", "x", done); });
    ASSERT_FALSE(taken.ok());
    EXPECT_NE(taken.error().find("202"), std::string::npos) << taken.error();

    Result<void> wrong = Await([&](auto done) { client->LogIn("someone", "wrong", done); });
    ASSERT_FALSE(wrong.ok());
    EXPECT_NE(wrong.error().find("Invalid username/password"), std::string::npos) << wrong.error();
    EXPECT_EQ(client->CurrentUserName(), "someone") << "a failed log-in keeps the current user";

    // A forged sender is refused, and the object keeps its unsaved changes for another try.
    auto forged = NewPresent("somebody-else", 1);
    Result<void> refused = Await([&](auto done) { client->Save(forged, done); });
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("119"), std::string::npos) << refused.error();
    EXPECT_TRUE(forged->ObjectId().empty());
    EXPECT_TRUE(forged->IsDirty());
    forged->Set("UserName", "someone");
    EXPECT_TRUE(Await([&](auto done) { client->Save(forged, done); }).ok());
}

TEST_F(BackendClient, requests_run_in_call_order) {
    auto writer = NewClient();
    ASSERT_TRUE(Await([&](auto done) { writer->SignUp("w", "p", done); }).ok());
    ASSERT_TRUE(Await([&](auto done) { writer->Save(NewPresent("w", 1), done); }).ok());
    // Log-in and query issued in the same frame: the query must carry the new session.
    auto reader = NewClient();
    std::vector<std::string> order;
    reader->LogIn("w", "p", [&](const Result<void>& r) { order.push_back(r.ok() ? "login" : "login failed"); });
    size_t found = 0;
    reader->Find(BackendQuery("Present"), [&](const Result<std::vector<BackendObjectPtr>>& r) {
        order.push_back(r.ok() ? "find" : "find failed: " + r.error());
        if (r.ok()) found = r.value().size();
    });
    RunFramesUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"login", "find"}));
    EXPECT_EQ(found, 1u);
}

TEST_F(BackendClient, an_unreachable_or_silent_backend_fails_within_the_time_out) {
    // A socket that accepts connections and never answers.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string silentUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/parse";

    auto toSilent = NewClient(silentUrl);
    auto start = std::chrono::steady_clock::now();
    Result<void> timedOut = Await([&](auto done) { toSilent->LogIn("a", "b", done); });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(timedOut.ok());
    EXPECT_LT(seconds, 8.0) << "the 2 s time-out applies";
    close(silent);

    auto toClosed = NewClient(silentUrl);
    Result<void> refused = Await([&](auto done) { toClosed->LogIn("a", "b", done); });
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("unreachable"), std::string::npos) << refused.error();
    auto noScheme = NewClient("no-scheme");
    Result<void> bad = Await([&](auto done) { noScheme->LogIn("a", "b", done); });
    EXPECT_FALSE(bad.ok());
}

}  // namespace
