// Every route's success and error shape over real HTTP, on SQLite and PostgreSQL. Guards against
// a route answering with the wrong status, error code or body keys that clients of the Parse
// REST shape rely on, and against query order/paging that differs between the engines.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

// Each TEST_P below runs once per engine. The fixture's SetUp skips the PostgreSQL run when no
// server is named for it, so on such a machine only SQLite is exercised.
class Routes : public ServerTest {};
VELBROOK_ON_BOTH_ENGINES(Routes);

// Picks the session token of a case. Nobody leaves the token out of the request, while BadToken
// sends one that no log-in handed out; both must end in the same 209 on /users/me.
enum class Who { Alice, Bob, Nobody, BadToken };

// One request and what must come back. An error case checks the status, the code and the error
// text and ignores `keys`; a success case checks `keys` and the form of well-known fields.
struct RouteCase {
    const char* name;
    const char* method;
    std::string path;  // "{id}" stands for a fresh record of alice's
    std::string body;
    httplib::Params params;
    Who who;
    int status;
    int code;  // 0: success
    std::vector<const char*> keys;  // keys the success body must have
};

// The whole string must match, so "2024-01-02T03:04:05.678Z" passes and the same time without
// milliseconds does not. The type is tested first because get<std::string>() throws on a number or
// null.
bool IsDate(const json& v) {
    static const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    return v.is_string() && std::regex_match(v.get<std::string>(), form);
}

// The cases run in order against one server and one database, so a sign-up stays visible to the
// cases after it. "alice" is already taken because SetUp signed her up; "carol" must stay free
// until the sign-up case.
TEST_P(Routes, every_route_answers_with_its_success_or_error_shape) {
    const std::string present =
        R"({"UserName":"alice","PlayerName":"A","Message":"m","DecoId":3,"ReadCount":0,"PointCount":0})";
    const std::vector<RouteCase> cases = {
        {"health", "GET", "/health", "", {}, Who::Nobody, 200, 0, {"status"}},
        {"sign-up", "POST", "/users", R"({"username":"carol","password":"x"})", {}, Who::Nobody, 201, 0,
         {"objectId", "createdAt", "sessionToken"}},
        {"sign-up with a taken name", "POST", "/users", R"({"username":"alice","password":"x"})", {}, Who::Nobody, 400,
         202, {}},
        {"sign-up without username", "POST", "/users", R"({"password":"x"})", {}, Who::Nobody, 400, 200, {}},
        {"sign-up with an empty username", "POST", "/users", R"({"username":"","password":"x"})", {}, Who::Nobody, 400,
         200, {}},
        {"sign-up without password", "POST", "/users", R"({"username":"dave"})", {}, Who::Nobody, 400, 201, {}},
        {"log-in by GET", "GET", "/login", "", {{"username", "alice"}, {"password", "pw-alice"}}, Who::Nobody, 200, 0,
         {"objectId", "username", "createdAt", "updatedAt", "sessionToken"}},
        {"log-in by POST", "POST", "/login", R"({"username":"alice","password":"pw-alice"})", {}, Who::Nobody, 200, 0,
         {"objectId", "username", "sessionToken"}},
        {"log-in with a wrong password", "GET", "/login", "", {{"username", "alice"}, {"password", "nope"}},
         Who::Nobody, 404, 101, {}},
        {"log-in of an unknown user", "GET", "/login", "", {{"username", "zed"}, {"password", "x"}}, Who::Nobody, 404,
         101, {}},
        {"log-in without password", "GET", "/login", "", {{"username", "alice"}}, Who::Nobody, 400, 201, {}},
        {"log-in without username", "POST", "/login", R"({"password":"x"})", {}, Who::Nobody, 400, 200, {}},
        {"current user", "GET", "/users/me", "", {}, Who::Alice, 200, 0, {"objectId", "username", "sessionToken"}},
        {"current user without session", "GET", "/users/me", "", {}, Who::Nobody, 400, 209, {}},
        {"current user with a bad token", "GET", "/users/me", "", {}, Who::BadToken, 400, 209, {}},
        {"log-out without session", "POST", "/logout", "{}", {}, Who::Nobody, 400, 209, {}},
        {"create", "POST", "/classes/Present", present, {}, Who::Alice, 201, 0, {"objectId", "createdAt"}},
        {"get", "GET", "/classes/Present/{id}", "", {}, Who::Alice, 200, 0,
         {"objectId", "UserName", "PlayerName", "Message", "DecoId", "ReadCount", "PointCount", "createdAt",
          "updatedAt"}},
        {"get of a missing record", "GET", "/classes/Present/nope", "", {}, Who::Alice, 404, 101, {}},
        {"query", "GET", "/classes/Present", "", {{"where", R"({"UserName":"alice"})"}}, Who::Alice, 200, 0,
         {"results"}},
        {"increment", "PUT", "/classes/Present/{id}", R"({"ReadCount":{"__op":"Increment","amount":1}})", {},
         Who::Bob, 200, 0, {"ReadCount", "updatedAt"}},
        {"set PointCount", "PUT", "/classes/Present/{id}", R"({"PointCount":0})", {}, Who::Alice, 200, 0,
         {"updatedAt"}},
        {"update of a missing record", "PUT", "/classes/Present/nope", R"({"ReadCount":{"__op":"Increment","amount":1}})",
         {}, Who::Alice, 404, 101, {}},
        {"delete", "DELETE", "/classes/Present/{id}", "", {}, Who::Alice, 200, 0, {}},
        {"delete of a missing record", "DELETE", "/classes/Present/nope", "", {}, Who::Alice, 404, 101, {}},
        {"another class", "GET", "/classes/Other", "", {}, Who::Alice, 400, 119, {}},
        {"an unknown route", "GET", "/nothing", "", {}, Who::Alice, 404, -1, {}},
        {"a wrong method", "DELETE", "/users", "", {}, Who::Alice, 405, -1, {}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        // The four characters of "{id}" give way to the id of a record made just now. Each case
        // that needs a record has its own, so the delete case cannot take one away from another
        // case.
        if (auto at = path.find("{id}"); at != std::string::npos)
            path.replace(at, 4, client->CreatePresent(alice, "alice"));
        std::optional<std::string> token;
        if (c.who == Who::Alice) token = alice;
        // Bob does the increment because an owner's increment of their own record is refused, as
        // the scale-out test also expects.
        if (c.who == Who::Bob) token = bob;
        if (c.who == Who::BadToken) token = "0123456789abcdef";
        Reply r = client->Call(c.method, path, c.body, token, c.params);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        // Fatal, unlike the status check: value() below throws on a body that is not an object. It
        // leaves the whole test, so later cases do not run.
        ASSERT_TRUE(r.body.is_object()) << "the body is a JSON object";
        if (c.code != 0) {
            // The default 0 is never an expected code here, so an error body without "code" fails,
            // also for the routing errors that expect -1.
            EXPECT_EQ(r.body.value("code", 0), c.code) << r.body.dump();
            EXPECT_TRUE(r.body.contains("error") && r.body["error"].is_string()) << r.body.dump();
            continue;
        }
        for (const char* key : c.keys) { EXPECT_TRUE(r.body.contains(key)) << key << " in " << r.body.dump(); }
        // Dates are checked wherever they turn up, whether or not the case lists them in `keys`; a
        // body without them, such as the health answer, passes.
        for (const char* date : {"createdAt", "updatedAt"})
            if (r.body.contains(date)) { EXPECT_TRUE(IsDate(r.body[date])) << r.body.dump(); }
        // Guards the JSON type as well as the value: 1.0 or "1" would fail, which matters after an
        // increment and for engines that hand numbers back differently.
        if (r.body.contains("ReadCount")) { EXPECT_TRUE(r.body["ReadCount"].is_number_integer()); }
        if (r.body.contains("DecoId")) { EXPECT_TRUE(r.body["DecoId"].is_number_integer()); }
    }
}

TEST_P(Routes, wrong_application_credentials_are_refused_on_every_route_but_health) {
    // The client leaves out a header whose value is empty, so the four pairs are a wrong key, a
    // wrong id, a missing id and a missing key. The first pair is spelled out to give the braced
    // ones their type.
    for (auto [appId, restKey] : {std::pair{"test-app", "wrong"}, {"wrong", "test-key"}, {"", "test-key"}, {"test-app", ""}}) {
        SCOPED_TRACE(std::string(appId) + "/" + restKey);
        TestClient other(server.Port(), appId, restKey);
        for (auto [method, path] : {std::pair{"POST", "/users"}, {"GET", "/users/me"}, {"GET", "/classes/Present"}}) {
            // Alice's session is valid and the body is a complete sign-up, so the application
            // credentials are the only reason left to refuse. On the GET routes the client does
            // not send the body.
            Reply r = other.Call(method, path, R"({"username":"eve","password":"x"})", alice);
            EXPECT_EQ(r.status, 403) << method << " " << path;
        }
    }
    // eve was never created.
    EXPECT_EQ(client->Call("GET", "/login", "", std::nullopt, {{"username", "eve"}, {"password", "x"}}).status, 404);
}

// Guards against a health probe from a load balancer or a container runtime, which sends no
// application keys, being refused (the instance would be taken out of service), and against the
// answer carrying anything beyond "it serves".
TEST_P(Routes, health_answers_without_application_keys_and_says_only_ok) {
    // A plain client, since TestClient would add the application headers by default.
    httplib::Client bare("127.0.0.1", server.Port());
    auto got = bare.Get("/parse/health");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    // Compares the whole object, so one extra key fails. With exceptions off, a body that is not
    // JSON becomes a discarded value, which is unequal to the expected one and fails the check
    // without throwing.
    EXPECT_EQ(json::parse(got->body, nullptr, false), json({{"status", "ok"}})) << got->body;
    auto head = bare.Head("/parse/health");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
    // The path exists but not for POST, hence 405 and not the 404 of an unknown route.
    auto post = bare.Post("/parse/health", "", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);

    // Wrong keys or a stale session change nothing either: the probe looks at neither.
    TestClient wrong(server.Port(), "wrong", "wrong");
    Reply r = wrong.Call("GET", "/health", "", std::string("0123456789abcdef"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, json({{"status", "ok"}}));
    // Outside the base path it is an unknown route like any other.
    auto outside = bare.Get("/health");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
}

// Alice holds two sessions here, one from her sign-up in SetUp and one from this log-in. Ending
// the second must leave the first usable, so log-out has to work on the token and not on the user.
TEST_P(Routes, sessions_are_per_log_in_and_end_with_log_out) {
    Reply login = client->Call("GET", "/login", "", std::nullopt, {{"username", "alice"}, {"password", "pw-alice"}});
    std::string second = login.body.value("sessionToken", "");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, alice);
    // One hex digit carries 4 bits, so 32 digits make 128.
    EXPECT_GE(second.size(), 32u) << "at least 128 bits in hex";
    EXPECT_EQ(client->Call("GET", "/users/me", "", second).body.value("username", ""), "alice");
    EXPECT_EQ(client->Call("POST", "/logout", "{}", second).status, 200);
    EXPECT_EQ(client->Call("GET", "/users/me", "", second).body.value("code", 0), 209);
    EXPECT_EQ(client->Call("GET", "/users/me", "", alice).status, 200) << "the other session lives on";
}

// The data is 6 records of alice, 4 of bob and 1 of carol, 11 in all. DecoId alternates between 0
// and 1: alice has three of each, bob two of each, and carol's single record has 5. The expected
// sizes below follow from these numbers, so a change to the loops changes them too.
TEST_P(Routes, queries_filter_order_and_page_stably) {
    std::string carol = client->SignUp("carol");
    // DecoId ties on purpose, so that objectId has to break them.
    for (int i = 0; i < 6; ++i) client->CreatePresent(alice, "alice", i % 2);
    for (int i = 0; i < 4; ++i) client->CreatePresent(bob, "bob", i % 2);
    std::string readTwice = client->CreatePresent(carol, "carol", 5);
    // Bob can count twice in a row because the test settings put the read interval at 0. The
    // record ends with ReadCount 2 while the others stay at 0.
    for (int i = 0; i < 2; ++i)
        client->Call("PUT", "/classes/Present/" + readTwice, R"({"ReadCount":{"__op":"Increment","amount":1}})", bob);

    // A failed query is reported here and then yields an empty array where the body has no
    // results, so the size checks of the callers fail too.
    auto find = [&](httplib::Params p) {
        Reply r = client->Call("GET", "/classes/Present", "", bob, p);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.value("results", json::array());
    };
    json mine = find({{"where", R"({"UserName":"bob"})"}, {"order", "createdAt"}});
    ASSERT_EQ(mine.size(), 4u);
    // The dates have a fixed width, so comparing them as text compares them in time. Equal
    // neighbours are allowed, as two records can be made within one millisecond.
    for (size_t i = 1; i < mine.size(); ++i) {
        EXPECT_LE(mine[i - 1]["createdAt"].get<std::string>(), mine[i]["createdAt"].get<std::string>());
    }
    // Everything but bob's: 6 of alice and 1 of carol. The limit of 10 is above 7 and must not cut
    // anything.
    json others = find({{"where", R"({"UserName":{"$ne":"bob"}})"}, {"order", "ReadCount"}, {"limit", "10"}});
    ASSERT_EQ(others.size(), 7u);
    for (const json& o : others) { EXPECT_NE(o["UserName"], "bob"); }
    EXPECT_EQ(others.back()["objectId"], readTwice) << "the most-read comes last";

    // Both conditions must hold: three of alice's records and two of bob's have DecoId 1.
    json both = find({{"where", R"({"UserName":{"$ne":"carol"},"DecoId":1})"}});
    EXPECT_EQ(both.size(), 5u);

    // Descending on one key, ascending on the next, objectId last: every page of 3 joins up to
    // the full list with nothing twice.
    json all = find({{"order", "-DecoId,UserName"}});
    ASSERT_EQ(all.size(), 11u);
    for (size_t i = 1; i < all.size(); ++i) {
        const json& a = all[i - 1];
        const json& b = all[i];
        ASSERT_GE(a["DecoId"].get<int>(), b["DecoId"].get<int>());
        if (a["DecoId"] == b["DecoId"]) {
            ASSERT_LE(a["UserName"].get<std::string>(), b["UserName"].get<std::string>());
            if (a["UserName"] == b["UserName"]) {
                // Strictly less, since two records never share an id. This last key makes the
                // order total; without it, tied records could change places between two queries
                // and a page could repeat or miss one.
                EXPECT_LT(a["objectId"].get<std::string>(), b["objectId"].get<std::string>());
            }
        }
    }
    std::vector<std::string> paged;
    // Skips of 0, 3, 6 and 9 give pages of 3, 3, 3 and 2 records, 11 together.
    for (int skip = 0; skip < 12; skip += 3) {
        for (const json& o : find({{"order", "-DecoId,UserName"}, {"limit", "3"}, {"skip", std::to_string(skip)}}))
            paged.push_back(o["objectId"]);
    }
    ASSERT_EQ(paged.size(), all.size());
    for (size_t i = 0; i < paged.size(); ++i) { EXPECT_EQ(paged[i], all[i]["objectId"]); }

    // A limit of 0 means no records, not the default limit.
    EXPECT_EQ(find({{"limit", "0"}}).size(), 0u);
    // Each record was created with a DecoId, so a null condition matches none of them.
    EXPECT_EQ(find({{"where", R"({"DecoId":null})"}}).size(), 0u);
    EXPECT_EQ(find({{"where", R"({"objectId":")" + readTwice + "\"}"}}).size(), 1u);
}

TEST_P(Routes, limit_defaults_to_100_and_stops_at_1000) {
    // Rows are written straight through the API; 1001 of them.
    for (int i = 0; i < 1001; ++i) {
        Reply r = client->Call("POST", "/classes/Present", R"({"UserName":"alice","DecoId":1})", alice);
        // Fatal, so that one refused record ends the test instead of leading to a thousand
        // failures and wrong counts.
        ASSERT_EQ(r.status, 201);
    }
    // Counts the records in one answer. A body without "results" counts as 0, which none of the
    // checks below expects.
    auto count = [&](httplib::Params p) {
        return client->Call("GET", "/classes/Present", "", alice, p).body.value("results", json::array()).size();
    };
    EXPECT_EQ(count({}), 100u);
    // A limit above the maximum is cut to 1000, not refused.
    EXPECT_EQ(count({{"limit", "5000"}}), 1000u);
    // Skipping 1000 of 1001 leaves one, which also proves that the 1000 above came from the cap
    // and not from a lack of rows.
    EXPECT_EQ(count({{"limit", "1000"}, {"skip", "1000"}}), 1u);
}

}  // namespace
}  // namespace VelbrookTest
