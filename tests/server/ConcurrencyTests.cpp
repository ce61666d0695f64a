// Many connections at once. Guards against lost increments (a read-modify-write instead of one
// atomic statement), a PointCount check that a concurrent increment can slip past, and a
// username taken twice in a sign-up race, and a reader lost or a write left hanging when more
// requests arrive at once than the store has connections.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

class Concurrency : public ServerTest {};
VELBROOK_ON_BOTH_ENGINES(Concurrency);

TEST_P(Concurrency, increments_from_many_connections_all_count) {
    constexpr int kConnections = 16;
    constexpr int kEach = 40;
    std::string carol = client->SignUp("carol");
    std::string id = client->CreatePresent(alice, "alice");
    std::atomic<int> acknowledged{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([&, t] {
            TestClient own(server.Port());  // one kept-alive connection per thread
            const std::string& token = t % 2 ? carol : bob;
            for (int i = 0; i < kEach; ++i) {
                Reply r = own.Call("PUT", "/classes/Present/" + id, R"({"ReadCount":{"__op":"Increment","amount":1}})",
                                   token);
                (r.status == 200 ? acknowledged : failed)++;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(acknowledged.load(), kConnections * kEach);
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + id, "", alice).body["ReadCount"], kConnections * kEach);
}

TEST_P(Concurrency, point_count_never_passes_read_count_while_reads_arrive) {
    std::string id = client->CreatePresent(alice, "alice");
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        TestClient own(server.Port());
        for (int i = 0; i < 200 && !stop; ++i)
            own.Call("PUT", "/classes/Present/" + id, R"({"ReadCount":{"__op":"Increment","amount":1}})", bob);
    });
    // The owner collects what it has seen while reads keep arriving: a value it has seen is
    // always within range (ReadCount only grows), one beyond the count never is.
    for (int i = 0; i < 100; ++i) {
        Reply now = client->Call("GET", "/classes/Present/" + id, "", alice);
        int seen = now.body["ReadCount"].get<int>();
        ASSERT_LE(now.body["PointCount"].get<int>(), seen);
        Reply collect = client->Call("PUT", "/classes/Present/" + id, json{{"PointCount", seen}}.dump(), alice);
        EXPECT_EQ(collect.status, 200) << collect.body.dump();
        Reply beyond = client->Call("PUT", "/classes/Present/" + id, json{{"PointCount", seen + 1000}}.dump(), alice);
        EXPECT_EQ(beyond.body.value("code", 0), 142) << beyond.body.dump();
    }
    stop = true;
    reader.join();
}

// More connections than the SQLite store keeps for reads (at most 32) and than the PostgreSQL
// pool: every request is answered, none fails, and the increments made among the queries count.
class ConcurrencyBeyondThePools : public ServerTest {
protected:
    // More workers than either pool has connections: requests wait for the pools, not for a
    // worker.
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.threads = 64;
        return s;
    }
};
VELBROOK_ON_BOTH_ENGINES(ConcurrencyBeyondThePools);

TEST_P(ConcurrencyBeyondThePools, queries_and_increments_from_more_connections_than_the_pools_all_answer) {
    constexpr int kConnections = 48;
    constexpr int kEach = 30;
    std::string id = client->CreatePresent(alice, "alice");
    std::atomic<int> increments{0};
    std::atomic<int> failed{0};
    std::mutex firstFailureMutex;
    std::string firstFailure;
    // Connected one after another: 48 connects at once overflow the listen queue now and then,
    // which is not what this is about.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int t = 0; t < kConnections; ++t) {
        clients.push_back(std::make_unique<TestClient>(server.Port()));
        ASSERT_EQ(clients.back()->Call("GET", "/health").status, 200);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([&, t] {
            TestClient& own = *clients[t];
            const std::string& token = t % 2 ? alice : bob;
            for (int i = 0; i < kEach; ++i) {
                Reply r;
                if ((i + t) % 3 == 0) {
                    r = own.Call("PUT", "/classes/Present/" + id, R"({"ReadCount":{"__op":"Increment","amount":1}})",
                                 bob);
                    if (r.status == 200) increments++;
                } else {
                    r = own.Call("GET", "/classes/Present", "", token,
                                 {{"where", R"({"UserName":{"$ne":"bob"}})"}, {"order", "ReadCount"}, {"limit", "10"}});
                    if (r.status == 200 && r.body["results"].size() != 1) r.status = 0;
                }
                if (r.status != 200) {
                    failed++;
                    std::lock_guard lock(firstFailureMutex);
                    if (firstFailure.empty()) firstFailure = std::to_string(r.status) + " " + r.body.dump();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0) << "first: " << firstFailure;
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + id, "", alice).body["ReadCount"], increments.load());
}

TEST_P(Concurrency, one_username_is_given_once_in_a_sign_up_race) {
    constexpr int kRacers = 8;
    std::atomic<int> created{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kRacers; ++t) {
        threads.emplace_back([&] {
            TestClient own(server.Port());
            Reply r = own.Call("POST", "/users", R"({"username":"same","password":"x"})");
            if (r.status == 201) created++;
            else if (r.body.value("code", 0) == 202) taken++;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(taken.load(), kRacers - 1);
}

}  // namespace
}  // namespace VelbrookTest
