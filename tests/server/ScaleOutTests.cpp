// Two velbrook-server processes on one PostgreSQL database, as behind a reverse proxy that
// spreads requests over them. Guards against anything a request needs living in one process's
// memory: a session made on one and unknown to the other, increments or read bounds counted per
// process, a sign-up bound that each process grants in full, and a log-out that the other
// process ignores beyond its session cache's time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

const std::string kIncrement = R"({"ReadCount":{"__op":"Increment","amount":1}})";

TEST(ScaleOut, two_processes_on_one_database_agree_on_every_count) {
    TestDatabase db(DbEngine::Postgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    TestFolder logs;
    constexpr int kUsers = 6;
    constexpr int kRecordsEach = 3;
    const std::vector<std::string> options = {"--sign-ups-per-minute", std::to_string(kUsers), "--read-interval", "1",
                                              "--session-cache", "0.3"};
    ServerProcess a(db.Url(), logs.Path(), 1, options), b(db.Url(), logs.Path(), 2, options);
    ASSERT_GT(a.port, 0) << a.Log();
    ASSERT_GT(b.port, 0) << b.Log();
    TestClient ca(a.port), cb(b.port);
    TestClient* on[2] = {&ca, &cb};

    // Sign-ups alternate between the processes; the shared bound holds for both together.
    std::vector<std::string> names, signUpTokens;
    for (int u = 0; u < kUsers; ++u) {
        names.push_back("player" + std::to_string(u));
        signUpTokens.push_back(on[u % 2]->SignUp(names.back()));
        ASSERT_FALSE(signUpTokens.back().empty());
    }
    for (TestClient* c : on) {
        Reply refused = c->Call("POST", "/users", R"({"username":"late","password":"x"})");
        EXPECT_EQ(refused.status, 429) << "the bound is for all processes together";
    }

    // A session made on one process works on the other; log-ins go to the other one.
    std::vector<std::string> tokens;
    for (int u = 0; u < kUsers; ++u) {
        EXPECT_EQ(on[(u + 1) % 2]->Call("GET", "/users/me", "", signUpTokens[u]).body.value("username", ""), names[u]);
        Reply login = on[(u + 1) % 2]->Call("POST", "/login", json{{"username", names[u]}, {"password", "pw-" + names[u]}}.dump());
        ASSERT_EQ(login.status, 200);
        tokens.push_back(login.body["sessionToken"]);
    }

    std::vector<std::pair<int, std::string>> records;  // owner, objectId
    for (int u = 0; u < kUsers; ++u)
        for (int r = 0; r < kRecordsEach; ++r)
            records.push_back({u, on[(u + r) % 2]->CreatePresent(tokens[u], names[u], r)});

    // Every player reads every other player's record once, all at once, each request to either
    // process; the owners try their own too.
    std::atomic<int> counted{0}, refusedOwn{0}, unexpected{0};
    std::vector<std::thread> readers;
    for (int u = 0; u < kUsers; ++u) {
        readers.emplace_back([&, u] {
            TestClient mine[2] = {TestClient(a.port), TestClient(b.port)};
            for (size_t i = 0; i < records.size(); ++i) {
                int status = mine[(u + i) % 2].Call("PUT", "/classes/Present/" + records[i].second, kIncrement, tokens[u]).status;
                if (records[i].first == u) (status == 400 ? refusedOwn : unexpected)++;
                else (status == 200 ? counted : unexpected)++;
            }
        });
    }
    for (auto& t : readers) t.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(counted.load(), (kUsers - 1) * kUsers * kRecordsEach);
    EXPECT_EQ(refusedOwn.load(), kUsers * kRecordsEach);
    for (TestClient* c : on) {
        Reply all = c->Call("GET", "/classes/Present", "", tokens[0], {{"limit", "1000"}});
        ASSERT_EQ(all.body["results"].size(), records.size());
        for (const json& r : all.body["results"]) { EXPECT_EQ(r["ReadCount"], kUsers - 1) << r.dump(); }
    }

    // A read counted through one process holds the same reader back on the other.
    std::string fresh = on[0]->CreatePresent(tokens[0], names[0]);
    EXPECT_EQ(on[0]->Call("PUT", "/classes/Present/" + fresh, kIncrement, tokens[1]).status, 200);
    EXPECT_EQ(on[1]->Call("PUT", "/classes/Present/" + fresh, kIncrement, tokens[1]).status, 429);
    EXPECT_EQ(on[1]->Call("GET", "/classes/Present/" + fresh, "", tokens[1]).body["ReadCount"], 1);

    // A log-out through one process ends the session on the other within its cache time.
    EXPECT_EQ(on[1]->Call("GET", "/users/me", "", tokens[2]).status, 200);
    ASSERT_EQ(on[0]->Call("POST", "/logout", "{}", tokens[2]).status, 200);
    EXPECT_EQ(on[0]->Call("GET", "/users/me", "", tokens[2]).body.value("code", 0), 209);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(on[1]->Call("GET", "/users/me", "", tokens[2]).body.value("code", 0), 209);
}

}  // namespace
}  // namespace VelbrookTest
