// Malformed and hostile input: each is refused with its error code and changes nothing, and text
// that looks like SQL or carries quotes is stored and returned as plain text. Guards against
// crashes, 500s and injection through where/order/body.
#include <gtest/gtest.h>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

// Sends bad queries, bad bodies and awkward text with a valid session, so that a refusal comes
// from the input and not from the access rules. Each table runs against one class without clean-up
// between rows, and the records are counted or read back after the loop to show that no refused
// request left a trace. The test of quotes works the other way round: its texts must be accepted
// and come back unchanged.
class BadInput : public ServerTest {};
VELBROOK_ON_BOTH_ENGINES(BadInput);

// Every row must give 400, so the table holds only the code. A condition or order that was
// silently ignored would answer 200 with the record and fail here.
TEST_P(BadInput, malformed_queries_are_refused_with_their_code) {
    struct QueryCase {
        const char* name;
        httplib::Params params;
        int code;
    };
    // The codes follow the kind of mistake: 107 for a value that cannot be parsed or a form that
    // is not supported, 105 for a key that is not known, 111 for a value of the wrong type for its
    // key.
    const std::vector<QueryCase> cases = {
        {"where not JSON", {{"where", "{bad"}}, 107},
        {"where an array", {{"where", "[1]"}}, 107},
        {"an unknown key", {{"where", R"({"Nope":1})"}}, 105},
        {"an SQL fragment as key", {{"where", R"({"1=1; DROP TABLE presents; --":1})"}}, 105},
        {"an unknown operator", {{"where", R"({"ReadCount":{"$gt":1}})"}}, 107},
        {"an empty condition", {{"where", R"({"ReadCount":{}})"}}, 107},
        {"a top-level $or", {{"where", R"({"$or":[{"ReadCount":1}]})"}}, 107},
        {"a text compared with a number", {{"where", R"({"UserName":5})"}}, 111},
        {"a number compared with a text", {{"where", R"({"ReadCount":"1 OR 1=1"})"}}, 111},
        {"a fraction for a whole number", {{"where", R"({"DecoId":1.5})"}}, 111},
        {"a date compared with a text", {{"where", R"({"createdAt":"2020"})"}}, 111},
        {"an unknown order key", {{"order", "Nope"}}, 105},
        {"an SQL fragment as order", {{"order", "ReadCount; DROP TABLE presents"}}, 105},
        {"an empty order key", {{"order", "ReadCount,,objectId"}}, 107},
        {"a lone minus", {{"order", "-"}}, 107},
        {"a negative limit", {{"limit", "-1"}}, 107},
        {"a limit that is not a number", {{"limit", "10 OR 1"}}, 107},
        {"a negative skip", {{"skip", "-3"}}, 107},
    };
    // One known record, so the query after the loop can tell an intact table from an emptied or
    // dropped one.
    client->CreatePresent(alice, "alice");
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = client->Call("GET", "/classes/Present", "", alice, c.params);
        EXPECT_EQ(r.status, 400) << r.body.dump();
        EXPECT_EQ(r.body.value("code", 0), c.code) << r.body.dump();
    }
    EXPECT_EQ(client->Call("GET", "/classes/Present", "", alice).body["results"].size(), 1u);
}

TEST_P(BadInput, malformed_bodies_are_refused_with_their_code) {
    // One character over the limit of 1000.
    std::string tooLong(1001, 'a');
    std::string kana;  // 1000 characters of 3 bytes each: within the limit of 1000 characters
    // Makes 3000 bytes in all, so a limit that counted bytes instead of characters would refuse
    // the text.
    for (int i = 0; i < 1000; ++i) kana += "\xE3\x81\x82";
    struct BodyCase {
        const char* name;
        const char* method;  // POST creates; PUT changes alice's record
        std::string body;
        int status;
        int code;
    };
    // Rows sit just past a limit where there is one: 4294967296 is 2 to the power 32, 65
    // characters is too long for PlayerName. The message of 17000 characters breaks two limits,
    // and the size of the body is reported (413, 116), not the length of the message (142). The
    // text with a NUL is given its length of 3, since a plain literal would end after the first
    // letter.
    const std::vector<BodyCase> cases = {
        {"not JSON", "POST", "{\"UserName\":", 400, 107},
        {"JSON but not an object", "POST", "[\"UserName\"]", 400, 107},
        {"an unknown key", "POST", R"({"UserName":"alice","Foo":1})", 400, 105},
        {"an ACL", "POST", R"({"UserName":"alice","ACL":{}})", 400, 105},
        {"DecoId as text", "POST", R"({"UserName":"alice","DecoId":"7"})", 400, 111},
        {"DecoId as a fraction", "POST", R"({"UserName":"alice","DecoId":7.5})", 400, 111},
        {"DecoId beyond 32 bits", "POST", R"({"UserName":"alice","DecoId":4294967296})", 400, 111},
        {"Message as a number", "POST", R"({"UserName":"alice","Message":5})", 400, 111},
        {"UserName as a number", "POST", R"({"UserName":5})", 400, 111},
        {"Message one character too long", "POST", json{{"UserName", "alice"}, {"Message", tooLong}}.dump(), 400, 142},
        {"PlayerName too long", "POST", json{{"UserName", "alice"}, {"PlayerName", std::string(65, 'p')}}.dump(), 400,
         142},
        {"a NUL in a message", "POST", json{{"UserName", "alice"}, {"Message", std::string("a\0b", 3)}}.dump(), 400,
         142},
        {"1000 three-byte characters", "POST", json{{"UserName", "alice"}, {"Message", kana}}.dump(), 201, 0},
        {"a body over the size limit", "POST", json{{"UserName", "alice"}, {"Message", std::string(17000, 'a')}}.dump(),
         413, 116},
        {"an unknown operation", "PUT", R"({"ReadCount":{"__op":"Delete"}})", 400, 107},
        {"an operation without amount", "PUT", R"({"ReadCount":{"__op":"Increment"}})", 400, 111},
        {"a text amount", "PUT", R"({"ReadCount":{"__op":"Increment","amount":"1"}})", 400, 111},
        {"an update that is not JSON", "PUT", "ReadCount=1", 400, 107},
        {"an update with an unknown key", "PUT", R"({"Hidden":true})", 400, 105},
        {"PointCount as text", "PUT", R"({"PointCount":"0"})", 400, 111},
        {"a sign-up with a numeric password", "USERS", R"({"username":"x","password":1})", 400, 111},
        {"a sign-up with extra keys", "USERS", R"({"username":"x","password":"y","admin":true})", 400, 105},
        {"a sign-up that is not JSON", "USERS", "username=x", 400, 107},
    };
    // Created before the loop: it is the target of the PUT rows and, being the oldest, the first
    // result when sorted by createdAt.
    std::string id = client->CreatePresent(alice, "alice");
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string method = c.method;
        std::string path = method == "PUT" ? "/classes/Present/" + id : "/classes/Present";
        // USERS is not an HTTP method but the table's mark for a POST to /users.
        if (method == "USERS") {
            method = "POST";
            path = "/users";
        }
        // Alice's session goes with every row, and the creation rows that give a text UserName
        // name alice, so none is refused for a forged name.
        Reply r = client->Call(method, path, c.body, alice);
        EXPECT_EQ(r.status, c.status) << (r.body.is_null() ? "" : r.body.dump().substr(0, 200));
        if (c.code) { EXPECT_EQ(r.body.value("code", 0), c.code) << r.body.dump().substr(0, 200); }
    }
    // Sorted oldest first, which puts the record made before the loop at index 0 and the one with
    // the three-byte characters at index 1.
    Reply all = client->Call("GET", "/classes/Present", "", alice, {{"order", "createdAt"}});
    ASSERT_EQ(all.body["results"].size(), 2u) << "only the valid creation added a record";
    EXPECT_EQ(all.body["results"][1]["Message"], kana);
    // Still at its starting value, so none of the refused PUT operations on ReadCount took effect.
    EXPECT_EQ(all.body["results"][0]["ReadCount"], 0);
}

// Each text makes the trip twice: stored through a body and read back by id, then used as a value
// in where.
TEST_P(BadInput, quotes_and_sql_fragments_are_plain_text) {
    // Besides quotes and comment marks, the texts hold the wildcards of LIKE and GLOB (% _ * ?)
    // and the placeholder forms of both engines ($1, ?1, :name, @x), which would be misread if a
    // value were pasted into a statement or matched as a pattern.
    const std::vector<std::string> texts = {
        "'; DROP TABLE presents; --",
        "Robert\"); DELETE FROM users; --",
        "' OR '1'='1",
        "\\'\\\"%_*?",
        "$1 ?1 :name @x",
        "絵文字 🎁 ok",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Building the body as a json value leaves the escaping of quotes and backslashes to
        // dump(), so the server gets exactly the text in the table.
        json body = {{"UserName", "alice"}, {"PlayerName", text}, {"Message", text}, {"DecoId", 1}};
        Reply created = client->Call("POST", "/classes/Present", body.dump(), alice);
        ASSERT_EQ(created.status, 201) << created.body.dump();
        Reply got = client->Call("GET", "/classes/Present/" + created.body["objectId"].get<std::string>(), "", bob);
        EXPECT_EQ(got.body["Message"], text);
        EXPECT_EQ(got.body["PlayerName"], text);
        Reply found = client->Call("GET", "/classes/Present", "", bob, {{"where", json{{"Message", text}}.dump()}});
        // Records pile up over the loop: in the sixth round six exist and just one may match, so a
        // text taken as a pattern or as a condition that is always true would return more.
        ASSERT_EQ(found.body["results"].size(), 1u) << "equality matches the text exactly, nothing more";
    }
    // Six records of alice exist by now. If the quote ended the value, the OR would match them
    // all; as plain text it matches no name.
    EXPECT_EQ(client->Call("GET", "/classes/Present", "", bob,
                           {{"where", R"({"UserName":"alice' OR '1'='1"})"}})
                  .body["results"]
                  .size(),
              0u);
    // A sign-up with SQL in the name is just a name.
    std::string odd = client->SignUp("x'); DROP TABLE users; --");
    EXPECT_FALSE(odd.empty());
    EXPECT_EQ(client->Call("GET", "/users/me", "", odd).body.value("username", ""), "x'); DROP TABLE users; --");
    // Alice's session still resolves, so the users table outlived the sign-up above.
    EXPECT_EQ(client->Call("GET", "/users/me", "", alice).status, 200);
}

// PostgreSQL's text cannot hold NUL and libpq cuts a value at one, so "alice\0junk" would be
// "alice" there; invalid UTF-8 made it fail with 500. Every string is refused alike on both
// engines: path, query, JSON keys and values, the headers used.
TEST_P(BadInput, nul_and_invalid_utf8_are_refused_everywhere) {
    std::string id = client->CreatePresent(alice, "alice");
    const std::string present = "/classes/Present/" + id;
    // Unlike the other tables, each row carries its own path and token, because the bad text may
    // sit in either of them.
    struct TextCase {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        httplib::Params params;
        // An empty pair of braces in a row means no session, as the log-ins and sign-ups need.
        std::optional<std::string> token;
    };
    // The length is given because a NUL ends a plain literal, which would make this an empty
    // string. In the log-in row it yields a name of 10 bytes: 5, the NUL and 4.
    const std::string nul("\0", 1);
    const std::vector<TextCase> cases = {
        {"a log-in with a NUL in the name", "POST", "/login", R"({"username":"alice\u0000junk","password":"pw-alice"})", {}, {}},
        {"a log-in by GET with a NUL in the name", "GET", "/login", "", {{"username", "alice" + nul + "junk"}, {"password", "pw-alice"}}, {}},
        {"a log-in with a NUL in the password", "POST", "/login", R"({"username":"alice","password":"pw-alice\u0000"})", {}, {}},
        {"a delete of <id>%00junk", "DELETE", present + "%00junk", "", {}, alice},
        {"a get of <id>%FF", "GET", present + "%FF", "", {}, alice},
        {"an overlong slash in the path", "GET", "/classes/Present%C0%AF" + id, "", {}, alice},
        {"a NUL in a where value", "GET", "/classes/Present", "", {{"where", R"({"UserName":"alice\u0000x"})"}}, alice},
        {"a NUL in a where key", "GET", "/classes/Present", "", {{"where", R"({"UserName\u0000":"alice"})"}}, alice},
        {"invalid UTF-8 in a where value", "GET", "/classes/Present", "", {{"where", "{\"UserName\":\"\xff\"}"}}, alice},
        {"a UTF-16 surrogate in where", "GET", "/classes/Present", "", {{"where", "{\"UserName\":\"\xed\xa0\x80\"}"}}, alice},
        {"a truncated sequence in order", "GET", "/classes/Present", "", {{"order", "ReadCount\xe3\x81"}}, alice},
        {"invalid UTF-8 in a query name", "GET", "/classes/Present", "", {{"limit\xff", "1"}}, alice},
        {"invalid UTF-8 in a message", "PUT", present, "{\"Message\":\"\xc3\x28\"}", {}, alice},
        {"a NUL in a message", "PUT", present, R"({"Message":"a\u0000b"})", {}, alice},
        {"a NUL in a key", "PUT", present, R"({"Message\u0000":"x"})", {}, alice},
        {"a sign-up with a NUL in the name", "POST", "/users", R"({"username":"carol\u0000x","password":"x"})", {}, {}},
        // A NUL cannot be sent in a header at all.
        {"invalid UTF-8 in the session token", "GET", "/users/me", "", {}, alice + "\xff"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = client->Call(c.method, c.path, c.body, c.token, c.params);
        EXPECT_EQ(r.status, 400) << r.body.dump();
        // Any code will do here; the table does not say which one a row gets.
        EXPECT_TRUE(r.body.is_object() && r.body.contains("code")) << r.body.dump();
    }
    // The DELETE row ends in the real id followed by a NUL, so a path cut at the NUL would have
    // removed this very record.
    Reply after = client->Call("GET", present, "", alice);
    ASSERT_EQ(after.status, 200) << "the record was not deleted";
    EXPECT_EQ(after.body["Message"], "hello");
    // If the name had been cut at the NUL, the sign-up row would have created carol with this
    // password and the log-in would answer 200.
    EXPECT_EQ(client->Call("GET", "/login", "", std::nullopt, {{"username", "carol"}, {"password", "x"}}).status, 404)
        << "nobody was signed up";
    // The name does not exist, so 404 shows it passed the text check and was looked up; a check
    // that refused everything beyond ASCII would give 400.
    EXPECT_EQ(client->Call("GET", "/login", "", std::nullopt, {{"username", "carol\xc3\xa9"}, {"password", "x"}}).status, 404)
        << "valid UTF-8 is a name like any other";
}

}  // namespace
}  // namespace VelbrookTest
