// The velbrook-server program itself: acknowledged writes survive SIGKILL, SIGTERM finishes the
// request in flight, the log has one line per request and no secret, and the database keeps no
// password or session token in the clear.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

// Each test gets a database of its own and an empty place for logs, but no server: the bodies
// start ServerProcess themselves, because one of them needs two processes in turn over the same
// database.
class Durability : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(GetParam());
        // Skipping in SetUp also keeps the test body from running, so nothing uses `logs` or
        // `folder`, which are still unset at this point.
        if (!db->SkipReason().empty()) GTEST_SKIP() << db->SkipReason();
        logs = std::make_unique<TestFolder>();
        folder = logs->Path();
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestFolder> logs;
    std::string folder;
};
VELBROOK_ON_BOTH_ENGINES(Durability);

TEST_P(Durability, acknowledged_writes_survive_sigkill) {
    std::vector<std::string> ids;
    std::string deleted;
    // Kept outside the block so that a session opened before the kill can be tried against the
    // second process.
    std::string secretToken;
    {
        ServerProcess first(db->Url(), folder, 1);
        ASSERT_GT(first.port, 0) << ServerProcess::Read(first.errPath);
        TestClient c(first.port);
        std::string token = c.SignUp("writer");
        std::string reader = c.SignUp("reader");
        secretToken = token;
        for (int i = 0; i < 30; ++i) ids.push_back(c.CreatePresent(token, "writer", i));
        // The index i % 3 spreads the thirty increments over the first three records: i = 0, 3,
        // ... 27 all go to ids[0], which makes ten each. The other records stay at zero and show
        // that no increment went astray.
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(c.Call("PUT", "/classes/Present/" + ids[i % 3], R"({"ReadCount":{"__op":"Increment","amount":1}})",
                             reader)
                          .status,
                      200);
        ASSERT_EQ(c.Call("PUT", "/classes/Present/" + ids[0], R"({"PointCount":10})", token).status, 200);
        deleted = ids.back();
        // From here `ids` holds just the 29 records that must survive; the deleted one is looked
        // up by itself at the end.
        ids.pop_back();
        ASSERT_EQ(c.Call("DELETE", "/classes/Present/" + deleted, "", token).status, 200);
        // No pause: the kill lands right after the last acknowledgement.
        EXPECT_EQ(first.Kill(SIGKILL), -SIGKILL);
    }
    // A new process on the same database URL has no memory of the first, so what it answers below
    // must have been stored before the kill.
    ServerProcess second(db->Url(), folder, 2);
    ASSERT_GT(second.port, 0) << second.Log();
    TestClient c(second.port);
    Reply login = c.Call("POST", "/login", R"({"username":"writer","password":"pw-writer"})");
    ASSERT_EQ(login.status, 200);
    std::string token = login.body["sessionToken"];
    EXPECT_EQ(c.Call("GET", "/users/me", "", secretToken).status, 200) << "the first session survived too";
    // The records were created with i rising from 0, so sorting by DecoId lets results[i] be
    // compared with ids[i].
    Reply all = c.Call("GET", "/classes/Present", "", token, {{"order", "DecoId"}});
    ASSERT_EQ(all.body["results"].size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const json& r = all.body["results"][i];
        EXPECT_EQ(r["objectId"], ids[i]);
        // An increment lost in the kill would give 9 here, and one applied twice 11.
        EXPECT_EQ(r["ReadCount"], i < 3 ? 10 : 0);
        EXPECT_EQ(r["PointCount"], i == 0 ? 10 : 0);
    }
    EXPECT_EQ(c.Call("GET", "/classes/Present/" + deleted, "", token).status, 404);
}

// A raw socket is used because the body has to be split in two, with the signal sent between the
// halves.
TEST_P(Durability, sigterm_answers_the_request_in_flight_then_exits) {
    ServerProcess server(db->Url(), folder, 1);
    ASSERT_GT(server.port, 0) << server.Log();
    // A request whose body is still arriving when the signal comes.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string body = R"({"username":"late","password":"pw-late"})";
    std::string head = "POST /parse/users HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Parse-Application-Id: test-app\r\n"
                       "X-Parse-REST-API-Key: test-key\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    // Content-Length announces all 40 bytes of the body but only 5 go out now, so the server has
    // to wait for the other 35.
    std::string first = head + body.substr(0, 5);
    ASSERT_EQ(send(sock, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server is reading the body
    // Plain kill rather than server.Kill, which also collects the exit status: the rest of the
    // body must still be sent while the process is alive.
    kill(server.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string rest = body.substr(5);
    ASSERT_EQ(send(sock, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
    // The loop below reads until recv returns 0, so it relies on the server closing the connection
    // after its answer.
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(sock, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    close(sock);
    EXPECT_NE(reply.find("HTTP/1.1 201"), std::string::npos) << reply;
    EXPECT_EQ(server.Kill(0) /* already exiting: collects the status */, 0);
    EXPECT_NE(server.Log().find("POST /parse/users 201"), std::string::npos) << server.Log();
}

TEST_P(Durability, no_password_or_session_token_reaches_the_log_or_the_database_in_the_clear) {
    std::string password = "pw-secretive";  // what TestClient::SignUp sends for "secretive"
    // Holds the sign-up token followed by the login token. The checks cut it at 64, which presumes
    // that a token is 64 characters long; with another length they would search for the wrong
    // pieces.
    std::string tokens;
    {
        ServerProcess server(db->Url(), folder, 1);
        ASSERT_GT(server.port, 0) << server.Log();
        // Held by pointer so that the client can be destroyed before SIGTERM is sent, while the
        // server process is still in scope.
        auto client = std::make_unique<TestClient>(server.port);
        TestClient& c = *client;
        tokens += c.SignUp("secretive");
        // Logging in by GET puts the password in the query string, where a log of whole request
        // targets would show it.
        Reply login = c.Call("GET", "/login", "", std::nullopt, {{"username", "secretive"}, {"password", password}});
        ASSERT_EQ(login.status, 200);
        tokens += login.body["sessionToken"].get<std::string>();
        c.CreatePresent(login.body["sessionToken"], "secretive");
        client.reset();
        // The log line follows the response, so it is read once the server has exited.
        EXPECT_EQ(server.Kill(SIGTERM), 0);
        std::string log = server.Log();
        // The status directly after the path shows that the query was left out, and finding the
        // line proves that the searches below do not pass on an empty log.
        EXPECT_NE(log.find("GET /parse/login 200"), std::string::npos) << log;
        EXPECT_NE(log.find("POST /parse/classes/Present 201"), std::string::npos) << log;
        EXPECT_EQ(log.find(password), std::string::npos) << log;
        EXPECT_EQ(log.find(tokens.substr(0, 64)), std::string::npos) << log;
        EXPECT_EQ(log.find(tokens.substr(64)), std::string::npos) << log;
    }
    if (GetParam() != DbEngine::Sqlite) return;
    std::string files;
    // Every entry of the folder is read, since SQLite can keep recent writes in a journal beside
    // the main database.
    for (auto& entry : std::filesystem::directory_iterator(db->Folder())) files += ServerProcess::Read(entry.path());
    // The user name is expected in the clear. Without this match, the absence of the password
    // could just mean that nothing was read.
    ASSERT_NE(files.find("secretive"), std::string::npos) << "the database was found";
    // This is the prefix of an encoded Argon2id hash, the form in which the password should be
    // stored.
    EXPECT_NE(files.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(files.find(password), std::string::npos);
    EXPECT_EQ(files.find(tokens.substr(0, 64)), std::string::npos);
    EXPECT_EQ(files.find(tokens.substr(64)), std::string::npos);
}

}  // namespace
}  // namespace VelbrookTest
