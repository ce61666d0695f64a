// The bounds that keep one account or many addresses from minting reads or accounts, and what
// the server removes by itself. Guards against an owner counting their own reads, one reader
// counting a record many times a second (also when the requests arrive at once), a sign-up bound
// that rotating addresses escape, an X-Forwarded-For that any client can forge, and sessions
// that stay in the database for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

const std::string kIncrement = R"({"ReadCount":{"__op":"Increment","amount":1}})";

class ReadLimit : public ServerTest {
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.readIntervalSeconds = 1;
        return s;
    }
};
VELBROOK_ON_BOTH_ENGINES(ReadLimit);

TEST_P(ReadLimit, a_reader_counts_a_record_once_per_interval_and_the_owner_never) {
    std::string carol = client->SignUp("carol");
    std::string first = client->CreatePresent(alice, "alice");
    std::string second = client->CreatePresent(alice, "alice");
    auto read = [&](const std::string& token, const std::string& id) {
        return client->Call("PUT", "/classes/Present/" + id, kIncrement, token);
    };
    struct Step {
        const char* name;
        const std::string* token;
        const std::string* id;
        int status;
        int code;
    };
    const std::vector<Step> steps = {
        {"bob's first read", &bob, &first, 200, 0},
        {"bob again at once", &bob, &first, 429, 155},
        {"carol reads the same record", &carol, &first, 200, 0},
        {"bob reads another record", &bob, &second, 200, 0},
        {"the owner reads her own", &alice, &first, 400, 119},
        {"bob a third time", &bob, &first, 429, 155},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Reply r = read(*s.token, *s.id);
        EXPECT_EQ(r.status, s.status) << r.body.dump();
        if (s.code) { EXPECT_EQ(r.body.value("code", 0), s.code); }
        if (s.status == 429) { EXPECT_EQ(r.Header("Retry-After"), "1"); }
    }
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + first, "", alice).body["ReadCount"], 2);
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + second, "", alice).body["ReadCount"], 1);
    // The owner may still collect what others read, and no more.
    EXPECT_EQ(client->Call("PUT", "/classes/Present/" + first, R"({"PointCount":3})", alice).body.value("code", 0), 142);
    EXPECT_EQ(client->Call("PUT", "/classes/Present/" + first, R"({"PointCount":2})", alice).status, 200);

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(read(bob, first).status, 200) << "the interval is over";
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + first, "", alice).body["ReadCount"], 3);
}

TEST_P(ReadLimit, reads_of_one_reader_arriving_at_once_count_once) {
    constexpr int kAtOnce = 8;
    std::string id = client->CreatePresent(alice, "alice");
    // Connected beforehand, one after another: the point is the requests arriving together.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < kAtOnce; ++i) {
        clients.push_back(std::make_unique<TestClient>(server.Port()));
        ASSERT_EQ(clients.back()->Call("GET", "/health").status, 200);
    }
    std::atomic<int> counted{0}, refused{0}, other{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            int status = clients[i]->Call("PUT", "/classes/Present/" + id, kIncrement, bob).status;
            (status == 200 ? counted : status == 429 ? refused : other)++;
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(counted.load(), 1);
    EXPECT_EQ(refused.load(), kAtOnce - 1);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(client->Call("GET", "/classes/Present/" + id, "", alice).body["ReadCount"], 1);
}

// Sign-ups from all addresses together: SetUp's two and one more fit, the next is refused
// whatever address it comes from, and log-ins go on.
class SignUpLimit : public ServerTest {
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.signUpsPerMinute = 3;
        s.trustedProxies = {"127.0.0.1"};
        return s;
    }
};
VELBROOK_ON_BOTH_ENGINES(SignUpLimit);

TEST_P(SignUpLimit, sign_ups_from_every_address_share_one_bound) {
    client->SetHeader("X-Forwarded-For", "198.51.100.1");
    EXPECT_EQ(client->Call("POST", "/users", R"({"username":"carol","password":"x"})").status, 201);
    for (const char* address : {"198.51.100.2", "203.0.113.7", "2001:db8::5"}) {
        SCOPED_TRACE(address);
        client->SetHeader("X-Forwarded-For", address);
        Reply r = client->Call("POST", "/users", json{{"username", std::string("dave-") + address}, {"password", "x"}}.dump());
        EXPECT_EQ(r.status, 429);
        EXPECT_EQ(r.body.value("code", 0), 155);
    }
    EXPECT_EQ(client->Call("POST", "/login", R"({"username":"carol","password":"x"})").status, 200);
    EXPECT_EQ(client->Call("GET", "/login", "", std::nullopt, {{"username", "dave-198.51.100.2"}, {"password", "x"}}).status,
              404)
        << "a refused sign-up created nobody";
}

// The per-address bucket of sign-ups and log-ins (2, no refill within the test), keyed by the
// peer unless the peer is a listed proxy.
struct ForwardCase {
    const char* name;
    std::vector<std::string> proxies;
    std::vector<std::string> forwardedFor;  // one request each; "" sends no header
    std::vector<int> statuses;
};

class ForwardedFor : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardedFor, limits_count_the_address_a_listed_proxy_reports) {
    const ForwardCase& c = GetParam();
    TestDatabase db(DbEngine::Sqlite);
    VelbrookServer::ServerSettings s = TestSettings(db.Url());
    s.authBurst = 2;
    s.authPerMinute = 0.001;
    s.trustedProxies = c.proxies;
    VelbrookServer::EmbeddedServer server;
    ASSERT_TRUE(server.Start(s).ok());
    {
        TestClient client(server.Port());
        ASSERT_EQ(client.Call("POST", "/users", R"({"username":"alice","password":"pw"})").status, 201);
    }
    for (size_t i = 0; i < c.forwardedFor.size(); ++i) {
        SCOPED_TRACE(i);
        TestClient client(server.Port());
        client.SetHeader("X-Forwarded-For", c.forwardedFor[i]);
        EXPECT_EQ(client.Call("POST", "/login", R"({"username":"alice","password":"pw"})").status, c.statuses[i])
            << c.forwardedFor[i];
    }
    server.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardedFor,
    ::testing::Values(
        // The sign-up spent one of 127.0.0.1's two.
        ForwardCase{"no proxy listed: the header is ignored", {}, {"10.0.0.1", "10.0.0.2"}, {200, 429}},
        ForwardCase{"a listed proxy: each client its own bucket", {"127.0.0.1"},
                    {"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.2", "10.0.0.1"}, {200, 200, 200, 200, 429}},
        ForwardCase{"a client cannot escape by prepending addresses", {"127.0.0.1"},
                    {"10.0.0.1", "1.1.1.1, 10.0.0.1", "2.2.2.2,10.0.0.1"}, {200, 200, 429}},
        ForwardCase{"proxies in a chain are skipped", {"127.0.0.0/8", "10.9.0.0/16"},
                    {"192.0.2.4, 10.9.3.3", "192.0.2.4", "192.0.2.4:5151"}, {200, 200, 429}},
        ForwardCase{"IPv6 clients", {"127.0.0.1"}, {"2001:db8::1", "[2001:db8::1]:443", "2001:db8:0:0::1"},
                    {200, 200, 429}},
        ForwardCase{"without a header a listed proxy is the client", {"127.0.0.1"}, {"", "", "10.0.0.1"},
                    {200, 429, 200}},
        ForwardCase{"another proxy's address is not trusted", {"10.0.0.0/8"}, {"192.0.2.1", "192.0.2.2"},
                    {200, 429}}),
    [](const ::testing::TestParamInfo<ForwardCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Sessions that ended are removed by the server itself, and so is the memory of reads that no
// longer hold a reader back.
class Purge : public ServerTest {
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.sessionLifetimeSeconds = 2;
        s.purgeIntervalSeconds = 0.2;
        s.readIntervalSeconds = 0.3;
        return s;
    }
};
VELBROOK_ON_BOTH_ENGINES(Purge);

TEST_P(Purge, expired_sessions_and_old_reads_are_removed) {
    std::string id = client->CreatePresent(alice, "alice");
    ASSERT_EQ(client->Call("PUT", "/classes/Present/" + id, kIncrement, bob).status, 200);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM sessions"), 2);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM present_reads"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    EXPECT_EQ(client->Call("GET", "/users/me", "", alice).body.value("code", 0), 209) << "the session has ended";
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM sessions"), 0);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM present_reads"), 0);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM users"), 2) << "users stay";
    Reply login = client->Call("POST", "/login", R"({"username":"alice","password":"pw-alice"})");
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(client->Call("GET", "/users/me", "", login.body.value("sessionToken", "")).status, 200);
}

// A log-out ends the session in this process at once, however recently it was looked up.
class SessionCacheLogOut : public ServerTest {
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.sessionCacheSeconds = 3600;
        return s;
    }
};
VELBROOK_ON_BOTH_ENGINES(SessionCacheLogOut);

TEST_P(SessionCacheLogOut, a_cached_session_ends_with_its_log_out) {
    Reply login = client->Call("POST", "/login", R"({"username":"alice","password":"pw-alice"})");
    std::string token = login.body.value("sessionToken", "");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client->Call("GET", "/users/me", "", token).status, 200);
    ASSERT_EQ(client->Call("POST", "/logout", "{}", token).status, 200);
    EXPECT_EQ(client->Call("GET", "/users/me", "", token).body.value("code", 0), 209);
    EXPECT_EQ(client->Call("GET", "/classes/Present", "", token).body.value("code", 0), 209);
    EXPECT_EQ(client->Call("GET", "/users/me", "", alice).status, 200) << "the other session lives on";
}

}  // namespace
}  // namespace VelbrookTest
