#pragma once
// A velbrook-server on 127.0.0.1 (any free port) over a fresh database, and a raw HTTP client
// for it. The database is a SQLite file in a temporary folder, or a throw-away schema in the
// PostgreSQL server named by VELBROOK_TEST_PG.
#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/EmbeddedServer.h"
#include "server/ServerSettings.h"

namespace VelbrookTest {

using json = nlohmann::json;

enum class DbEngine { Sqlite, Postgres };
const char* EngineName(DbEngine e);

// A database that exists for one test and is removed with it.
class TestDatabase {
public:
    // Postgres without VELBROOK_TEST_PG: Url() is empty and SkipReason() says why.
    explicit TestDatabase(DbEngine engine);
    ~TestDatabase();
    const std::string& Url() const { return url; }
    const std::string& SkipReason() const { return skipReason; }
    // SQLite only: the folder holding the file.
    const std::string& Folder() const { return folder; }
    // The first column of the first row of a query on the test's database (-1 when it fails).
    int64_t Scalar(const std::string& sql) const;

private:
    DbEngine engine;
    std::string url;
    std::string skipReason;
    std::string folder;
    std::string schema;
};

// Settings for tests: known credentials, no request log, no sign-up or read limit unless asked.
VelbrookServer::ServerSettings TestSettings(const std::string& databaseUrl);

struct Reply {
    int status = 0;  // 0: no HTTP answer
    json body;       // null when the body is not JSON
    httplib::Headers headers;
    std::string Header(const std::string& name) const;
};

class TestClient {
public:
    TestClient(int port, std::string appId = "test-app", std::string restKey = "test-key");
    Reply Call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::optional<std::string>& sessionToken = std::nullopt, const httplib::Params& params = {});
    // Signs a user up (password "pw-" + name) and returns its session token.
    std::string SignUp(const std::string& username);
    // Creates a Present of `owner` and returns its objectId.
    std::string CreatePresent(const std::string& token, const std::string& owner, int decoId = 7,
                              const std::string& message = "hello");
    // Sent with every request from now on (an empty value: no longer sent).
    void SetHeader(const std::string& name, const std::string& value);

private:
    httplib::Client client;
    std::string appId;
    std::string restKey;
    httplib::Headers extra;
};

// velbrook-server as a child process, its stdout and stderr in files under logFolder, with the
// test credentials and no sign-up/log-in or read limits unless `extra` sets them (later options
// win).
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::string& logFolder, int run, std::vector<std::string> extra = {});
    ~ServerProcess();  // SIGKILL when still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    // The exit status, or -signal.
    int Kill(int sig);
    std::string Log() const { return Read(errPath); }
    static std::string Read(const std::string& path);

    pid_t pid = -1;
    int port = 0;
    std::string outPath;
    std::string errPath;
};

// Names a scratch folder after the running test; removed with the object.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    const std::string& Path() const { return path; }

private:
    std::string path;
};

}  // namespace VelbrookTest

#include <gtest/gtest.h>

namespace VelbrookTest {

// A running server over a fresh database of the test's engine, a client, and two players with
// a session each ("alice", "bob").
class ServerTest : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(GetParam());
        if (!db->SkipReason().empty()) GTEST_SKIP() << db->SkipReason();
        ASSERT_FALSE(db->Url().empty());
        auto url = server.Start(Settings(TestSettings(db->Url())));
        ASSERT_TRUE(url.ok()) << url.error();
        client = std::make_unique<TestClient>(server.Port());
        alice = client->SignUp("alice");
        bob = client->SignUp("bob");
    }
    void TearDown() override {
        client.reset();
        server.Stop();
    }

    // Lets a test change the settings before the server starts.
    virtual VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) { return s; }

    std::unique_ptr<TestDatabase> db;
    VelbrookServer::EmbeddedServer server;
    std::unique_ptr<TestClient> client;
    std::string alice;
    std::string bob;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<DbEngine>& info) { return EngineName(info.param); }

}  // namespace VelbrookTest

#define VELBROOK_ON_BOTH_ENGINES(Fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                             \
                             ::testing::Values(::VelbrookTest::DbEngine::Sqlite, ::VelbrookTest::DbEngine::Postgres), \
                             ::VelbrookTest::EngineParamName)
