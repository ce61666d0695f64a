// Who may do what to a Present, as a table of (who, operation) -> allowed or the error, with the
// record checked afterwards: a refused change must leave the record exactly as it was. Guards
// against a rule that the game's clients assume but that the server does not enforce.
#include <gtest/gtest.h>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

// Sends each operation to the server over HTTP and compares the status, the error code and the
// stored record with a table row. The fixture supplies the client and the session tokens of alice,
// who owns the records, and bob, who stands for another player. One test changes, reads or deletes
// an existing record, prepared anew for each row; the other posts new records and counts what is
// left in the class at the end. A second fixture lowers the limit on log-ins and sign-ups and uses
// it up.
class AccessRules : public ServerTest {};
VELBROOK_ON_BOTH_ENGINES(AccessRules);

// Maps to the session sent: Owner is alice's token, Other is bob's, Nobody sends none, BadToken
// sends text that no sign-up returned.
enum class Who { Owner, Other, Nobody, BadToken };

// Rows fill these fields by position, so a new field belongs at the end and needs a default, as
// message has; otherwise the values of existing rows shift.
struct RuleCase {
    const char* name;
    Who who;
    const char* method;  // on alice's record, or POST /classes/Present
    std::string body;
    int status;
    int code;  // 0: allowed
    // The record afterwards (when it still exists): ReadCount, PointCount, Message.
    int readCount;
    // Not compared in the row that expects the record to be gone: a negative readCount ends the
    // check first.
    int pointCount;
    // The text a record made by CreatePresent carries, so only a row that edits the message has to
    // name another.
    const char* message = "hello";
};

// One row traced: bob sends inc1 to a record at ReadCount 3 and PointCount 1, gets 200, and alice
// then reads 4 and 1. Had alice sent it, the answer would be 400 with code 119 and she would still
// read 3 and 1.
TEST_P(AccessRules, each_operation_is_allowed_or_refused_by_who_asks) {
    // The one change another player may make: an increment of ReadCount by exactly 1, with nothing
    // else in the body.
    const std::string inc1 = R"({"ReadCount":{"__op":"Increment","amount":1}})";
    // Every record starts with ReadCount 3 and PointCount 1.
    const std::vector<RuleCase> cases = {
        {"another player deletes", Who::Other, "DELETE", "", 400, 119, 3, 1},
        {"another player sets PointCount", Who::Other, "PUT", R"({"PointCount":2})", 400, 119, 3, 1},
        {"another player changes UserName", Who::Other, "PUT", R"({"UserName":"bob"})", 400, 119, 3, 1},
        {"another player increments by 5", Who::Other, "PUT", R"({"ReadCount":{"__op":"Increment","amount":5}})", 400,
         119, 3, 1},
        {"another player increments by -1", Who::Other, "PUT", R"({"ReadCount":{"__op":"Increment","amount":-1}})",
         400, 119, 3, 1},
        {"another player sets ReadCount", Who::Other, "PUT", R"({"ReadCount":100})", 400, 119, 3, 1},
        {"another player changes the message", Who::Other, "PUT", R"({"Message":"mine now"})", 400, 119, 3, 1},
        {"another player increments by 1", Who::Other, "PUT", inc1, 200, 0, 4, 1},
        {"another player increments and sets PointCount at once", Who::Other, "PUT",
         R"({"ReadCount":{"__op":"Increment","amount":1},"PointCount":4})", 400, 119, 3, 1},
        {"the owner increments by 1", Who::Owner, "PUT", inc1, 400, 119, 3, 1},
        {"the owner increments by 2", Who::Owner, "PUT", R"({"ReadCount":{"__op":"Increment","amount":2}})", 400, 119,
         3, 1},
        {"the owner sets PointCount to ReadCount", Who::Owner, "PUT", R"({"PointCount":3})", 200, 0, 3, 3},
        {"the owner sets PointCount to its value", Who::Owner, "PUT", R"({"PointCount":1})", 200, 0, 3, 1},
        {"the owner sets PointCount above ReadCount", Who::Owner, "PUT", R"({"PointCount":4})", 400, 142, 3, 1},
        {"the owner lowers PointCount", Who::Owner, "PUT", R"({"PointCount":0})", 400, 142, 3, 1},
        {"the owner increments PointCount", Who::Owner, "PUT", R"({"PointCount":{"__op":"Increment","amount":1}})", 400,
         119, 3, 1},
        {"the owner changes UserName", Who::Owner, "PUT", R"({"UserName":"alice2"})", 400, 119, 3, 1},
        {"the owner changes DecoId", Who::Owner, "PUT", R"({"DecoId":9})", 400, 119, 3, 1},
        {"the owner changes createdAt", Who::Owner, "PUT",
         R"({"createdAt":{"__type":"Date","iso":"2001-01-01T00:00:00.000Z"}})", 400, 105, 3, 1},
        {"the owner changes objectId", Who::Owner, "PUT", R"({"objectId":"x"})", 400, 105, 3, 1},
        {"the owner changes the message", Who::Owner, "PUT", R"({"Message":"edited"})", 200, 0, 3, 1, "edited"},
        {"the owner deletes", Who::Owner, "DELETE", "", 200, 0, -1, -1},
        {"no session increments", Who::Nobody, "PUT", inc1, 400, 119, 3, 1},
        {"no session deletes", Who::Nobody, "DELETE", "", 400, 119, 3, 1},
        {"no session reads", Who::Nobody, "GET", "", 400, 119, 3, 1},
        {"a bad token increments", Who::BadToken, "PUT", inc1, 400, 209, 3, 1},
        {"a bad token deletes", Who::BadToken, "DELETE", "", 400, 209, 3, 1},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so an allowed change or the delete cannot affect the rows
        // after it.
        std::string id = client->CreatePresent(alice, "alice");
        std::string path = "/classes/Present/" + id;
        // Bob raises the count in three steps of 1, because the owner's increments and any other
        // amount are refused, as the rows above expect.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(client->Call("PUT", path, R"({"ReadCount":{"__op":"Increment","amount":1}})", bob).status, 200);
        // Has to follow the increments: a PointCount above ReadCount is refused with 142, and 1 is
        // above the starting count of 0.
        ASSERT_EQ(client->Call("PUT", path, R"({"PointCount":1})", alice).status, 200);

        // Stays empty for Who::Nobody, which sends the request without a session.
        std::optional<std::string> token;
        if (c.who == Who::Owner) token = alice;
        if (c.who == Who::Other) token = bob;
        if (c.who == Who::BadToken) token = "ffffffffffffffffffffffffffffffff";
        Reply r = client->Call(c.method, path, c.body, token);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        // The default of 0 makes an answer without a code fail as a mismatch, since c.code is not
        // 0 here.
        if (c.code) { EXPECT_EQ(r.body.value("code", 0), c.code) << r.body.dump(); }

        // Read with alice's session whoever made the request, since a read without a session is
        // refused and would hide the record's state.
        Reply after = client->Call("GET", path, "", alice);
        // A deleted record answers 404 and has no fields to compare.
        if (c.readCount < 0) {
            EXPECT_EQ(after.status, 404);
            continue;
        }
        ASSERT_EQ(after.status, 200);
        EXPECT_EQ(after.body["ReadCount"], c.readCount);
        EXPECT_EQ(after.body["PointCount"], c.pointCount);
        EXPECT_EQ(after.body["Message"], c.message);
        // No row is allowed to change UserName or DecoId, so both are compared with fixed values
        // instead of columns in the table.
        EXPECT_EQ(after.body["UserName"], "alice");
        EXPECT_EQ(after.body["DecoId"], 7);
    }
}

// The rows share one class and nothing is removed between them, so the count after the loop covers
// every refused creation at once.
TEST_P(AccessRules, a_record_is_created_only_in_the_senders_own_name_and_unread) {
    struct CreateCase {
        const char* name;
        Who who;
        std::string body;
        int status;
        int code;
    };
    const std::vector<CreateCase> cases = {
        {"own name", Who::Other, R"({"UserName":"bob","DecoId":1,"ReadCount":0,"PointCount":0})", 201, 0},
        {"a forged UserName", Who::Other, R"({"UserName":"alice","DecoId":1})", 400, 119},
        {"no UserName", Who::Other, R"({"DecoId":1})", 400, 119},
        {"ReadCount above 0", Who::Other, R"({"UserName":"bob","ReadCount":5})", 400, 119},
        {"PointCount above 0", Who::Other, R"({"UserName":"bob","PointCount":5})", 400, 119},
        {"an increment at creation", Who::Other, R"({"UserName":"bob","ReadCount":{"__op":"Increment","amount":1}})",
         400, 107},
        {"no session", Who::Nobody, R"({"UserName":"bob"})", 400, 119},
        {"a bad token", Who::BadToken, R"({"UserName":"bob"})", 400, 209},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> token;
        // Who::Owner has no branch here: a row that used it would be sent without a session, like
        // Nobody.
        if (c.who == Who::Other) token = bob;
        if (c.who == Who::BadToken) token = "not-a-token";
        Reply r = client->Call("POST", "/classes/Present", c.body, token);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        if (c.code) { EXPECT_EQ(r.body.value("code", 0), c.code) << r.body.dump(); }
    }
    Reply all = client->Call("GET", "/classes/Present", "", alice);
    // A creation that was answered with an error but stored all the same would show up here as a
    // second record. The assertion also protects the index below.
    ASSERT_EQ(all.body["results"].size(), 1u) << "only the allowed creation left a record";
    EXPECT_EQ(all.body["results"][0]["UserName"], "bob");
    EXPECT_EQ(all.body["results"][0]["ReadCount"], 0);
}

// Sign-ups and log-ins from one address beyond the burst are refused until the bucket refills.
class AuthRateLimit : public ServerTest {
    // Changes the two limits and passes the other settings on as they came.
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        // Two sign-ups in SetUp and two log-ins in the test use up the four, so the next attempt
        // is the first one refused. Another sign-up in SetUp would move that point.
        s.authBurst = 4;
        s.authPerMinute = 1;  // no refill within the test
        return s;
    }
};
// Runs on SQLite alone, unlike the suites that use the macro for both engines.
INSTANTIATE_TEST_SUITE_P(Engines, AuthRateLimit, ::testing::Values(DbEngine::Sqlite), EngineParamName);

// Counts to five: alice's sign-up, bob's sign-up, a log-in with a wrong password, a good log-in,
// then carol's sign-up, which gets 429. The sequence shows that failed attempts count too, and
// that GET /login, POST /login and POST /users draw on the same bucket.
TEST_P(AuthRateLimit, the_fifth_attempt_in_a_burst_is_refused) {
    // SetUp spent two on alice and bob.
    EXPECT_EQ(client->Call("GET", "/login", "", std::nullopt, {{"username", "alice"}, {"password", "bad"}}).status, 404);
    EXPECT_EQ(client->Call("POST", "/login", R"({"username":"alice","password":"pw-alice"})").status, 200);
    Reply refused = client->Call("POST", "/users", R"({"username":"carol","password":"x"})");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("code", 0), 155);
    EXPECT_EQ(client->Call("GET", "/users/me", "", alice).status, 200) << "other routes are not limited";
}

}  // namespace
}  // namespace VelbrookTest
