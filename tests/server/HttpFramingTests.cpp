// The HTTP layer against what clients put on the wire: pipelined requests, bodies past the limit
// however they are framed, control characters in the head, clients that send too slowly or not
// at all, too many connections, a stop with connections open, TLS. Guards against responses out
// of order or lost once a pipelined stream passes a read's size, a chunked body escaping the size
// limit, a smuggled head line, a slow client holding a connection (and the stop) for ever, and a
// client address taking every connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "tests/server/RawHttp.h"
#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

using Clock = std::chrono::steady_clock;

// `head` must end with the CR LF of its last field, as the coding line and the blank line are
// added here. Sizes are written in hexadecimal, so 10000 bytes become "2710". An empty string
// among the chunks would read as the closing zero chunk and end the body early.
std::string Chunked(const std::string& head, const std::vector<std::string>& chunks) {
    std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
    for (const std::string& c : chunks) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", c.size());
        out += size + c + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A valid creation body of exactly `size` bytes (JSON allows the padding).
std::string CreationOfSize(size_t size) {
    std::string body = R"({"UserName":"alice","DecoId":1})";
    // The unpadded body has 31 bytes, so a size of 16384 inserts 16353 spaces before the closing
    // brace. A size below 31 would wrap around in the unsigned subtraction and make insert throw.
    body.insert(body.size() - 1, size - body.size(), ' ');
    return body;
}

class Framing : public ServerTest {};
VELBROOK_ON_BOTH_ENGINES(Framing);

TEST_P(Framing, pipelined_requests_are_answered_in_order_however_the_bytes_arrive) {
    constexpr int kRecords = 12;
    std::vector<std::string> ids;
    // The records are made once and shared by all the rounds, so each read count grows by one per
    // round and equals the round's number when the round begins.
    for (int i = 0; i < kRecords; ++i) ids.push_back(client->CreatePresent(alice, "alice", i));
    const std::string increment = R"({"ReadCount":{"__op":"Increment","amount":1}})";
    // The same batch is sent whole, in pieces of about a kilobyte, in pieces of 4096 and in scraps
    // of 7 bytes, so that request boundaries fall in many different places within what the server
    // reads.
    const size_t pieces[] = {0 /* all at once */, 1000, 4096, 7};
    for (int round = 0; round < static_cast<int>(std::size(pieces)); ++round) {
        SCOPED_TRACE("sent in pieces of " + std::to_string(pieces[round]) + " bytes");
        // Per record: a reader of this round reads it, counts a read, reads it again; an unknown
        // route between records. Some 9 KB in all: past any one read of the socket.
        std::string reader = client->SignUp("reader" + std::to_string(round));
        std::string batch;
        for (int i = 0; i < kRecords; ++i) {
            // The order of these four fixes where their answers are looked up below: 4 * i for the
            // first read, then the increment, the second read and the unknown route.
            batch += RawRequest("GET", "/classes/Present/" + ids[i], "", reader);
            batch += RawRequest("PUT", "/classes/Present/" + ids[i], increment, reader);
            batch += RawRequest("GET", "/classes/Present/" + ids[i], "", reader);
            batch += RawRequest("GET", "/nothing/" + std::to_string(i));
        }
        const size_t piece = pieces[round] ? pieces[round] : batch.size();
        RawConnection c(server.Port());
        ASSERT_TRUE(c.Connected());
        // Sending runs beside reading. If the answers were left unread until everything was sent,
        // both sides could fill their socket buffers and wait for each other.
        std::thread sender([&] {
            for (size_t at = 0; at < batch.size(); at += piece) c.Send(batch.substr(at, piece));
        });
        std::vector<RawResponse> got;
        while (got.size() < 4 * kRecords) {
            auto r = c.Read();
            if (!r) break;
            got.push_back(*r);
        }
        // Must happen before the assertion below: ASSERT returns from the test on failure, and
        // destroying a thread that was not joined ends the program.
        sender.join();
        ASSERT_EQ(got.size(), 4u * kRecords) << "every request answered";
        for (int i = 0; i < kRecords; ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const RawResponse& before = got[4 * i];
            const RawResponse& counted = got[4 * i + 1];
            const RawResponse& after = got[4 * i + 2];
            const RawResponse& unknown = got[4 * i + 3];
            json b = json::parse(before.body, nullptr, false), n = json::parse(counted.body, nullptr, false),
                 a = json::parse(after.body, nullptr, false);
            EXPECT_EQ(before.status, 200);
            EXPECT_EQ(b.value("objectId", ""), ids[i]);
            // In round 2, for example, the first read must show 2 and the second 3. A first read
            // showing 3 would mean that the increment behind it had overtaken it.
            EXPECT_EQ(b.value("ReadCount", -1), round);
            EXPECT_EQ(counted.status, 200) << counted.body;
            EXPECT_EQ(n.value("ReadCount", -1), round + 1);
            EXPECT_EQ(a.value("objectId", ""), ids[i]);
            EXPECT_EQ(a.value("ReadCount", -1), round + 1);
            EXPECT_EQ(unknown.status, 404);
        }
        // One more exchange on the same connection would expose bytes left over from the batch or
        // an answer too many.
        ASSERT_TRUE(c.Send(RawRequest("GET", "/health")));
        auto health = c.Read();
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200) << "the connection is still in step after the batch";
    }
}

TEST_P(Framing, bodies_past_the_limit_are_refused_with_413_however_framed) {
    // The head is left open, without its blank line, so that each case can add its own framing. It
    // carries the keys and a session, so the bodies within the limit can really create a record.
    const std::string head = "POST /parse/classes/Present HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "X-Parse-Application-Id: test-app\r\nX-Parse-REST-API-Key: test-key\r\n"
                             "X-Parse-Session-Token: " + alice + "\r\n";
    const std::string atLimit = CreationOfSize(16 * 1024);
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // The limit is 16384 bytes of body, however it is cut up: 20000 chunks of one byte must fail,
    // while 10000 + 6384 must pass even though the chunk framing makes it longer on the wire. In
    // the first case the announced length alone has to bring the refusal, because no body follows.
    const std::vector<Case> cases = {
        {"a Content-Length one past the limit, the body never sent", head + "Content-Length: 16385\r\n\r\n", 413},
        {"a Content-Length past the limit with an Expect", head + "Expect: 100-continue\r\nContent-Length: 99999\r\n\r\n",
         413},
        {"one chunk past the limit", Chunked(head, {std::string(16385, 'a')}), 413},
        {"a chunk size of 2^48", head + "Transfer-Encoding: chunked\r\n\r\nffffffffffff\r\naaaa", 413},
        {"chunks of one byte past the limit", Chunked(head, std::vector<std::string>(20000, "a")), 413},
        {"a megabyte in chunks of 64 KiB", Chunked(head, std::vector<std::string>(16, std::string(65536, 'a'))), 413},
        {"exactly the limit by Content-Length", head + "Content-Length: 16384\r\n\r\n" + atLimit, 201},
        {"exactly the limit in chunks", Chunked(head, {atLimit.substr(0, 10000), atLimit.substr(10000)}), 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(server.Port());
        conn.Send(c.request);  // the server may close before it has all of it
        auto r = conn.Read();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        if (c.status == 413) {
            EXPECT_EQ(json::parse(r->body, nullptr, false).value("code", 0), 116) << r->body;
            EXPECT_TRUE(conn.ClosedWithin(3000ms)) << "the rest of the stream cannot be trusted";
        } else {
            // A body exactly at the limit must be consumed to its last byte, or the next request
            // on the connection would be read from the wrong place.
            EXPECT_TRUE(conn.Send(RawRequest("GET", "/health")));
            auto next = conn.Read();
            ASSERT_TRUE(next);
            EXPECT_EQ(next->status, 200);
        }
    }
    // Counting the stored records shows that no refused request was carried out in spite of its
    // 413.
    Reply all = client->Call("GET", "/classes/Present", "", alice);
    EXPECT_EQ(all.body["results"].size(), 2u) << "only the two bodies within the limit made records";
}

TEST_P(Framing, a_head_with_cr_lf_or_control_bytes_is_refused_with_400_and_closed) {
    // The requests to /users whose framing is wrong carry valid keys, so a missing key cannot be
    // what gets them refused.
    const std::string keys = "X-Parse-Application-Id: test-app\r\nX-Parse-REST-API-Key: test-key\r\n";
    struct Case {
        const char* name;
        std::string request;
    };
    // The first seven spoil the request line or a field, and the last three leave it unclear where
    // the body ends. Of two lengths 2 and 40, one would finish the request at once and the other
    // wait for more. A length beside a chunked coding is refused even here, where both readings
    // agree on the same 5 bytes.
    const std::vector<Case> cases = {
        {"a CR inside a field value", "GET /parse/health HTTP/1.1\r\nHost: x\r\nX-A: a\rInjected: 1\r\n\r\n"},
        {"a bare LF inside a field value", "GET /parse/health HTTP/1.1\r\nHost: x\r\nX-A: a\nInjected: 1\r\n\r\n"},
        {"a NUL inside a field value", std::string("GET /parse/health HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 48)},
        {"a line feed inside the path", "GET /parse/heal\nth HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a field line in place of the version", "GET /parse/health\r\nX-Injected: 1 HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a control byte inside the path", "GET /parse/he\x01lth HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a space before a field's colon", "GET /parse/health HTTP/1.1\r\nHost: x\r\nContent-Length : 5\r\n\r\nhello"},
        {"two differing lengths", "POST /parse/users HTTP/1.1\r\nHost: x\r\n" + keys +
                                      "Content-Length: 2\r\nContent-Length: 40\r\n\r\n{}"},
        {"a length and a chunked coding", "POST /parse/users HTTP/1.1\r\nHost: x\r\n" + keys +
                                              "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"a coding other than chunked", "POST /parse/users HTTP/1.1\r\nHost: x\r\n" + keys +
                                            "Transfer-Encoding: gzip\r\n\r\n{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(server.Port());
        conn.Send(c.request);
        auto r = conn.Read();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << r->body;
        // The answer must announce the close and the server must then carry it out, since the
        // start of a next request can no longer be told.
        EXPECT_NE(r->head.find("Connection: close"), std::string::npos) << r->head;
        EXPECT_TRUE(conn.ClosedWithin(3000ms));
    }
    // Percent-encoded, the same bytes are only a path that names no route; the connection lives on.
    RawConnection conn(server.Port());
    conn.Send(RawRequest("GET", "/health%0D%0AInjected:%201"));
    auto r = conn.Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    conn.Send(RawRequest("GET", "/health"));
    r = conn.Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// Short deadlines, so that each one can be watched.
class Deadlines : public ServerTest {
protected:
    // Receives the settings the fixture would use and returns them changed. The three deadlines
    // are equal, so one pair of time bounds serves all the cases below.
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.headTimeoutSeconds = 0.6;
        s.bodyTimeoutSeconds = 0.6;
        s.idleTimeoutSeconds = 0.6;
        return s;
    }
};
// The deadlines concern connections and not stored data, so a single engine is enough.
INSTANTIATE_TEST_SUITE_P(Http, Deadlines, ::testing::Values(DbEngine::Sqlite), EngineParamName);

TEST_P(Deadlines, slow_silent_and_idle_clients_are_closed_when_their_deadline_passes) {
    struct Case {
        const char* name;
        std::string first;    // sent at once
        std::string trickle;  // then one byte every 100 ms, for as long as the connection lasts
        bool answered;        // `first` is a whole request
    };
    // At one byte every 100 ms, only about six bytes arrive within a deadline of 0.6 s, so no
    // trickled head is complete by then, and a body of 100 bytes would take ten seconds.
    const std::vector<Case> cases = {
        {"a new connection that sends nothing", "", "", false},
        {"a head that trickles in", "", RawRequest("GET", "/health") + std::string(100, ' '), false},
        {"a body that trickles in", "POST /parse/users HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n",
         std::string(100, ' '), false},
        {"a kept-alive connection left idle", RawRequest("GET", "/health"), "", true},
        {"a kept-alive connection whose next head trickles in", RawRequest("GET", "/health"),
         RawRequest("GET", "/health") + std::string(100, ' '), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(server.Port());
        ASSERT_TRUE(conn.Connected());
        auto start = Clock::now();
        conn.Send(c.first);
        if (c.answered) {
            auto r = conn.Read();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 200);
            // For a connection that has been answered, the time is measured from the answer, as
            // the waiting for the next request starts there.
            start = Clock::now();
        }
        bool closed = false;
        // ClosedWithin also sets the pace, since it waits up to 100 ms after each byte. The 5 s
        // limit ends the loop if the server never closes.
        for (size_t i = 0; !closed && Clock::now() - start < 5s; ++i) {
            if (i < c.trickle.size()) conn.Send(c.trickle.substr(i, 1));
            closed = conn.ClosedWithin(100ms);
        }
        auto lasted = Clock::now() - start;
        EXPECT_TRUE(closed);
        // The lower bound is 100 ms under the deadline because the client's clock and the server's
        // do not start at the same instant.
        EXPECT_GE(lasted, 500ms) << "not before the deadline";
        // If each byte started the deadline afresh, the trickling cases would run on to the 5 s
        // limit and fail here.
        EXPECT_LT(lasted, 2500ms) << "soon after it, however the bytes keep coming";
    }
    // Requests closer together than the idle time keep a connection open.
    RawConnection busy(server.Port());
    // Three pauses of 300 ms lie before the last request, 900 ms in all and more than the 0.6 s
    // allowed, so the idle time has to start again with each request.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(busy.Send(RawRequest("GET", "/health")));
        auto r = busy.Read();
        ASSERT_TRUE(r) << "request " << i;
        EXPECT_EQ(r->status, 200);
        std::this_thread::sleep_for(300ms);
    }
}

class ConnectionCaps : public ServerTest {
protected:
    // The numbers are small enough for the test to reach both caps with a handful of connections:
    // 3 for one address and 8 in total.
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.maxConnectionsPerAddress = 3;
        s.maxConnections = 8;  // the fixture's own client holds one
        s.trustedProxies = {"127.0.0.5"};
        return s;
    }
};
INSTANTIATE_TEST_SUITE_P(Http, ConnectionCaps, ::testing::Values(DbEngine::Sqlite), EngineParamName);

TEST_P(ConnectionCaps, connections_past_a_cap_get_503_while_other_addresses_are_served) {
    // Returns the status of a health request, or 0 if it could not be sent or got no answer, so a
    // refused connection can be compared like any other.
    auto served = [&](RawConnection& c) {
        if (!c.Send(RawRequest("GET", "/health"))) return 0;
        auto r = c.Read();
        return r ? r->status : 0;
    };
    // Nothing is sent before the read: the server has to answer 503 on its own as soon as the
    // connection arrives. The connection ends with the lambda and takes no place from later ones.
    auto refused = [&](const std::string& from) {
        RawConnection c(server.Port(), from);
        auto r = c.Read();  // an answer, not a silent close
        return r && r->status == 503 && c.ClosedWithin(1000ms);
    };
    // Keeps the accepted connections open, for each one occupies its place until it is erased from
    // here.
    std::vector<std::unique_ptr<RawConnection>> held;
    auto hold = [&](const std::string& from) {
        held.push_back(std::make_unique<RawConnection>(server.Port(), from));
        return served(*held.back());
    };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(hold("127.0.0.2"), 200) << "connection " << i << " from 127.0.0.2";
    EXPECT_TRUE(refused("127.0.0.2")) << "a fourth from one address";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hold("127.0.0.5"), 200) << "a listed proxy is held to the total only, connection " << i;
    EXPECT_TRUE(refused("127.0.0.3")) << "nine in all";
    // A connection that ends frees its place (once the server has seen it end).
    held.erase(held.begin());
    // The freed place appears only after the server has noticed the close, so new connections are
    // tried for up to 3 s. Each failed attempt is closed at the end of its turn.
    int status = 0;
    for (auto until = Clock::now() + 3s; status != 200 && Clock::now() < until;) {
        RawConnection again(server.Port(), "127.0.0.3");
        status = served(again);
        if (status != 200) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 200);
}

class Stopping : public ServerTest {
protected:
    VelbrookServer::ServerSettings Settings(VelbrookServer::ServerSettings s) override {
        s.stopGraceSeconds = 1.5;
        return s;
    }
};
INSTANTIATE_TEST_SUITE_P(Http, Stopping, ::testing::Values(DbEngine::Sqlite), EngineParamName);

TEST_P(Stopping, a_stop_closes_idle_connections_answers_requests_in_flight_and_ends_after_the_grace) {
    // Four connections stand for the states a stop can meet: never used, idle after an answer, in
    // the middle of a request that will be completed, and in the middle of one that will not.
    RawConnection fresh(server.Port());
    RawConnection keptAlive(server.Port());
    keptAlive.Send(RawRequest("GET", "/health"));
    ASSERT_TRUE(keptAlive.Read());
    RawConnection arriving(server.Port());
    const std::string request = RawRequest("POST", "/users", R"({"username":"late","password":"pw-late"})");
    arriving.Send(request.substr(0, 60));
    RawConnection stalled(server.Port());
    stalled.Send(request.substr(0, 60));
    // Gives the server time to take in the partial requests, so that it counts them as begun when
    // the stop comes.
    std::this_thread::sleep_for(100ms);

    auto start = Clock::now();
    // Stop has to run on another thread because it waits for the connections to end, and the test
    // must meanwhile finish the request on `arriving`.
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    EXPECT_TRUE(fresh.ClosedWithin(500ms)) << "idle: closed at once";
    EXPECT_TRUE(keptAlive.ClosedWithin(500ms)) << "idle: closed at once";
    EXPECT_FALSE(RawConnection(server.Port()).Read(300ms)) << "no longer accepting";
    arriving.Send(request.substr(60));
    auto r = arriving.Read();
    ASSERT_TRUE(r) << "the request in flight is answered";
    EXPECT_EQ(r->status, 201);
    EXPECT_NE(r->head.find("Connection: close"), std::string::npos) << r->head;
    EXPECT_TRUE(arriving.ClosedWithin(1000ms));
    // `stalled` never finishes: the grace ends it.
    EXPECT_TRUE(stalled.ClosedWithin(3000ms));
    stopped.wait();
    auto lasted = Clock::now() - start;
    // `stalled` keeps the stop waiting for the grace of 1.5 s, so a shorter time would mean that
    // it was cut early, and a much longer one that the grace did not end it.
    EXPECT_GE(lasted, 1400ms);
    EXPECT_LT(lasted, 2500ms);
}

// HTTPS with a throw-away self-signed certificate.
TEST(Tls, the_api_is_served_over_tls_with_keep_alive) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test programs running side by side from sharing a
    // certificate or removing each other's.
    fs::path folder = fs::temp_directory_path() / ("velbrook-tls-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                          "-subj /CN=127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        // The folder has to be removed first, because GTEST_SKIP returns from the test at once.
        fs::remove_all(folder);
        GTEST_SKIP() << "no openssl command to make a certificate (scripts/setup --tests)";
    }
    TestDatabase db(DbEngine::Sqlite);
    VelbrookServer::ServerSettings s = TestSettings(db.Url());
    s.tlsCertFile = cert;
    s.tlsKeyFile = key;
    VelbrookServer::EmbeddedServer server;
    auto url = server.Start(s);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value().rfind("https://", 0), 0u) << url.value();
    {
        // The inner scope closes the clients before the server is stopped, so that no open
        // connection is left for Stop to deal with.
        httplib::SSLClient tls("127.0.0.1", server.Port());
        // A self-signed certificate has no authority behind it, so verification would fail before
        // any request was made.
        tls.enable_server_certificate_verification(false);
        tls.set_keep_alive(true);
        httplib::Headers keys = {{"X-Parse-Application-Id", "test-app"}, {"X-Parse-REST-API-Key", "test-key"}};
        auto health = tls.Get("/parse/health");
        ASSERT_TRUE(health) << httplib::to_string(health.error());
        EXPECT_EQ(health->status, 200);
        auto signUp = tls.Post("/parse/users", keys, R"({"username":"t","password":"pw"})", "application/json");
        ASSERT_TRUE(signUp);
        EXPECT_EQ(signUp->status, 201) << signUp->body;
        // The token from the sign-up joins the keys, and the next request then proves that a
        // session works over TLS as well.
        keys.emplace("X-Parse-Session-Token", json::parse(signUp->body).value("sessionToken", ""));
        auto me = tls.Get("/parse/users/me", keys);
        ASSERT_TRUE(me);
        EXPECT_EQ(json::parse(me->body).value("username", ""), "t");
        httplib::Client plain("127.0.0.1", server.Port());
        // A server that waits for a TLS handshake may send nothing to a plain client, and this
        // limits the wait to two seconds.
        plain.set_read_timeout(2, 0);
        auto refused = plain.Get("/parse/health");
        // Either no answer or an answer other than 200 is accepted, since how the plain request
        // fails does not matter.
        EXPECT_FALSE(refused && refused->status == 200) << "plain HTTP on the TLS port is not served";
    }
    server.Stop();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace VelbrookTest
