/*
 * Sets up, drives and clears away what a server test needs. A test first makes a TestDatabase and
 * hands its URL either to TestSettings, for a server inside the test process, or to ServerProcess,
 * which starts the server program and learns its port from its output. A TestClient then talks to
 * that port and turns each answer into a Reply. Databases, folders and child processes are
 * released by their destructors, so the database object has to outlive the server that uses it.
 */
#include "tests/server/ServerTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace VelbrookTest {

const char* EngineName(DbEngine e) { return e == DbEngine::Sqlite ? "Sqlite" : "Postgres"; }

namespace {

// Twelve characters out of lower-case letters and digits. The result goes unquoted into SQL, where
// PostgreSQL folds names to lower case, so capitals would not survive there.
std::string RandomSuffix() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 12; ++i) s += alphabet[gen() % 36];
    return s;
}

// Runs statements that return no rows, on a connection of its own. A SELECT would count as a
// failure, because its result status is PGRES_TUPLES_OK. `error` is written only on failure.
bool RunSql(const std::string& url, const std::string& sql, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        // Raising the message level keeps notices, such as the list of objects a cascading drop
        // removes, out of the test output.
        PGresult* res = PQexec(conn, ("SET client_min_messages = warning; " + sql).c_str());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
    }
    // The message belongs to the connection, so it has to be copied before PQfinish. PQfinish is
    // needed after a failed connect too.
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

}  // namespace

// Ends in one of three states: a URL; a skip reason and no URL; or neither, after a failed CREATE
// SCHEMA, which has then been reported as a test failure.
TestDatabase::TestDatabase(DbEngine engine) : engine(engine) {
    if (engine == DbEngine::Sqlite) {
        folder = (std::filesystem::temp_directory_path() / ("velbrook-test-" + RandomSuffix())).string();
        std::filesystem::create_directories(folder);
        url = "sqlite:" + folder + "/backend.sqlite";
        return;
    }
    const char* base = std::getenv("VELBROOK_TEST_PG");
    if (!base || !*base) {
        skipReason = "VELBROOK_TEST_PG is not set (scripts/pg-cluster start prints a URL for it)";
        return;
    }
    schema = "t_" + RandomSuffix();
    std::string error;
    if (!RunSql(base, "CREATE SCHEMA " + schema, error)) {
        ADD_FAILURE() << "cannot create a schema in VELBROOK_TEST_PG: " << error;
        // An empty schema name tells the destructor that there is nothing to drop.
        schema.clear();
        return;
    }
    std::string b = base;
    // Makes each connection opened with this URL start in the test's schema, so unqualified table
    // names land there. %3D is an encoded "=" inside the option's value. A base ending in "/db"
    // continues with "?options=", one ending in "/db?a=b" with "&options=".
    url = b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

TestDatabase::~TestDatabase() {
    if (engine == DbEngine::Sqlite) {
        std::error_code ec;
        // The error_code form does not throw on a file system error, which would end the process
        // from within a destructor.
        std::filesystem::remove_all(folder, ec);
    } else if (!schema.empty()) {
        std::string error;
        // The variable was set when the constructor made the schema, and it has to stay set until
        // here. CASCADE takes the tables along with the schema.
        RunSql(std::getenv("VELBROOK_TEST_PG"), "DROP SCHEMA " + schema + " CASCADE", error);
    }
}

// Opens its own connection and so sees what the server has committed. A query that really yields
// -1 looks the same as a failed one.
int64_t TestDatabase::Scalar(const std::string& sql) const {
    int64_t value = -1;
    if (engine == DbEngine::Sqlite) {
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        // substr(7) drops the "sqlite:" prefix and leaves the file path. Each step runs only if
        // the one before succeeded.
        if (sqlite3_open_v2(url.substr(7).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        // Finalizing a null statement does nothing, so this also fits a failed open or prepare. It
        // comes before the close because a connection with a live statement does not close. The
        // handle is closed even when opening it failed.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* res = PQexec(conn, sql.c_str());
        // The value arrives as text. SQL NULL arrives as an empty string and becomes 0, not -1.
        if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0) value = std::atoll(PQgetvalue(res, 0, 0));
        PQclear(res);
    }
    PQfinish(conn);
    return value;
}

VelbrookServer::ServerSettings TestSettings(const std::string& databaseUrl) {
    VelbrookServer::ServerSettings s;
    s.host = "127.0.0.1";
    // Port 0 lets the kernel choose a free one, so tests can run side by side; the real port is
    // asked of the server after its start.
    s.port = 0;
    s.database = databaseUrl;
    s.appId = "test-app";
    s.restKey = "test-key";
    s.logRequests = false;
    s.authPerMinute = 1e6;
    s.authBurst = 1e6;
    s.signUpsPerMinute = 1e6;
    s.readIntervalSeconds = 0;
    s.threads = 32;
    return s;
}

TestClient::TestClient(int port, std::string appId, std::string restKey)
    : client("127.0.0.1", port), appId(std::move(appId)), restKey(std::move(restKey)) {
    client.set_keep_alive(true);
    // Otherwise Nagle's algorithm could hold back the second write until the first is
    // acknowledged, slowing each request with a body.
    client.set_tcp_nodelay(true);  // headers and body go in separate writes
    client.set_read_timeout(30, 0);
}

std::string Reply::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
}

void TestClient::SetHeader(const std::string& name, const std::string& value) {
    // Headers is a multimap: without the erase, a second value would be sent beside the old one.
    extra.erase(name);
    if (!value.empty()) extra.emplace(name, value);
}

// Sends one request below the "/parse" base path, so "/health" goes to "/parse/health". GET and
// DELETE ignore `body`. An empty application id or key leaves its header out, while a session
// token that is present but empty is still sent.
Reply TestClient::Call(const std::string& method, const std::string& path, const std::string& body,
                       const std::optional<std::string>& sessionToken, const httplib::Params& params) {
    httplib::Headers headers = extra;
    if (!appId.empty()) headers.emplace("X-Parse-Application-Id", appId);
    if (!restKey.empty()) headers.emplace("X-Parse-REST-API-Key", restKey);
    if (sessionToken) headers.emplace("X-Parse-Session-Token", *sessionToken);
    std::string target = "/parse" + path;
    if (!params.empty()) target = httplib::append_query_params(target, params);
    // Starts as a failure, so a method not listed below sends nothing and gives status 0, like a
    // lost connection.
    httplib::Result res{nullptr, httplib::Error::Unknown};
    if (method == "GET") res = client.Get(target, headers);
    else if (method == "POST") res = client.Post(target, headers, body, "application/json");
    else if (method == "PUT") res = client.Put(target, headers, body, "application/json");
    else if (method == "DELETE") res = client.Delete(target, headers);
    else if (method == "PATCH") res = client.Patch(target, headers, body, "application/json");
    Reply reply;
    if (!res) return reply;
    reply.status = res->status;
    reply.headers = res->headers;
    reply.body = json::parse(res->body, nullptr, false);
    // A discarded value becomes a plain null, which callers can dump and test like any other body.
    if (reply.body.is_discarded()) reply.body = nullptr;
    return reply;
}

std::string TestClient::SignUp(const std::string& username) {
    Reply r = Call("POST", "/users", json{{"username", username}, {"password", "pw-" + username}}.dump());
    EXPECT_EQ(r.status, 201) << r.body.dump();
    // value() throws on anything but an object, so a failed request yields an empty token here.
    // The failure itself was recorded above.
    return r.body.is_object() ? r.body.value("sessionToken", "") : "";
}

std::string TestClient::CreatePresent(const std::string& token, const std::string& owner, int decoId,
                                      const std::string& message) {
    json body = {{"UserName", owner}, {"PlayerName", "P-" + owner}, {"Message", message},
                 {"DecoId", decoId},  {"ReadCount", 0},             {"PointCount", 0}};
    Reply r = Call("POST", "/classes/Present", body.dump(), token);
    EXPECT_EQ(r.status, 201) << r.body.dump();
    return r.body.is_object() ? r.body.value("objectId", "") : "";
}

// Starts the program and waits until it prints its address, for about 10 seconds at most (1000
// tries of 10 ms). When the spawn fails or no address appears, `port` stays 0, so callers check it
// before they connect.
ServerProcess::ServerProcess(const std::string& db, const std::string& logFolder, int run,
                             std::vector<std::string> extra) {
    outPath = logFolder + "/out" + std::to_string(run);
    errPath = logFolder + "/err" + std::to_string(run);
    std::vector<std::string> args = {VELBROOK_SERVER_EXE, "--listen", "127.0.0.1:0", "--db", db,
                                     "--app-id", "test-app", "--rest-key", "test-key",
                                     "--auth-per-minute", "100000", "--auth-burst", "100000",
                                     "--sign-ups-per-minute", "100000", "--read-interval", "0"};
    // Appended after the defaults, since the later of two equal options wins.
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must not be changed or destroyed before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects the child's stdout, and the next line its stderr. O_TRUNC empties an earlier file,
    // so servers sharing a folder need different `run` numbers.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The address line appears once the port is bound.
    for (int i = 0; i < 1000 && pid > 0 && port == 0; ++i) {
        std::string out = Read(outPath);
        if (auto at = out.find("127.0.0.1:"); at != std::string::npos) port = std::atoi(out.c_str() + at + 10);
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    if (pid > 0) Kill(SIGKILL);
}

// Requires a running child (pid above 0), because kill() with -1 addresses every process the user
// may signal. It blocks until the child has ended and reaps it, then sets pid to -1 so that the
// destructor does nothing more. Exit status 0 gives 0; death by SIGKILL gives -9.
int ServerProcess::Kill(int sig) {
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A file that does not exist yet reads as an empty string, which the constructor's polling relies
// on.
std::string ServerProcess::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TestFolder::TestFolder() {
    // A parameterised test's name ends in "/Sqlite" or "/Postgres": one folder, not a folder in a
    // folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // "name/Sqlite" becomes "name-Sqlite".
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps test programs running at the same time apart. Two of these objects in
    // one test would share a folder, and the first one destroyed would remove it.
    path = (std::filesystem::temp_directory_path() / ("velbrook-logs-" + std::to_string(getpid()) + "-" + name)).string();
    std::filesystem::create_directories(path);
}

TestFolder::~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace VelbrookTest
