#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace VelbrookTest {

const char* EngineName(DbEngine e) { return e == DbEngine::Sqlite ? "Sqlite" : "Postgres"; }

namespace {

std::string RandomSuffix() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 12; ++i) s += alphabet[gen() % 36];
    return s;
}

bool RunSql(const std::string& url, const std::string& sql, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* res = PQexec(conn, ("SET client_min_messages = warning; " + sql).c_str());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
    }
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

}  // namespace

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
        schema.clear();
        return;
    }
    std::string b = base;
    url = b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

TestDatabase::~TestDatabase() {
    if (engine == DbEngine::Sqlite) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    } else if (!schema.empty()) {
        std::string error;
        RunSql(std::getenv("VELBROOK_TEST_PG"), "DROP SCHEMA " + schema + " CASCADE", error);
    }
}

VelbrookServer::ServerSettings TestSettings(const std::string& databaseUrl) {
    VelbrookServer::ServerSettings s;
    s.host = "127.0.0.1";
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
    client.set_tcp_nodelay(true);  // headers and body go in separate writes
    client.set_read_timeout(30, 0);
}

Reply TestClient::Call(const std::string& method, const std::string& path, const std::string& body,
                       const std::optional<std::string>& sessionToken, const httplib::Params& params) {
    httplib::Headers headers;
    if (!appId.empty()) headers.emplace("X-Parse-Application-Id", appId);
    if (!restKey.empty()) headers.emplace("X-Parse-REST-API-Key", restKey);
    if (sessionToken) headers.emplace("X-Parse-Session-Token", *sessionToken);
    std::string target = "/parse" + path;
    if (!params.empty()) target = httplib::append_query_params(target, params);
    httplib::Result res{nullptr, httplib::Error::Unknown};
    if (method == "GET") res = client.Get(target, headers);
    else if (method == "POST") res = client.Post(target, headers, body, "application/json");
    else if (method == "PUT") res = client.Put(target, headers, body, "application/json");
    else if (method == "DELETE") res = client.Delete(target, headers);
    else if (method == "PATCH") res = client.Patch(target, headers, body, "application/json");
    Reply reply;
    if (!res) return reply;
    reply.status = res->status;
    reply.body = json::parse(res->body, nullptr, false);
    if (reply.body.is_discarded()) reply.body = nullptr;
    return reply;
}

std::string TestClient::SignUp(const std::string& username) {
    Reply r = Call("POST", "/users", json{{"username", username}, {"password", "pw-" + username}}.dump());
    EXPECT_EQ(r.status, 201) << r.body.dump();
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

}  // namespace VelbrookTest
