// The velbrook-server program against clients that hold connections and never finish a request,
// bodies that never end, and requests written to forge its log. Guards against idle and slow
// connections starving everyone else (health checks included), keeping SIGTERM from ending the
// process, a chunked body growing the server's memory, and a request putting a line, a field or
// a secret of its own into the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/server/RawHttp.h"
#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

using Clock = std::chrono::steady_clock;

// Connections that send nothing, and connections that send a head one byte every two seconds and
// never end it, from several loopback addresses; each one the server closes is opened again at
// once, as an attacker would.
class HostileClients {
public:
    // Opens the idle connections first and the slow ones after them, with the source address
    // cycling: with 20 addresses, i = 25 uses 127.0.0.15. The thread starts last because from then
    // on `conns` is used by Loop alone until the destructor has joined it. A connection that fails
    // to open here keeps fd at -1, and Loop tries it again.
    HostileClients(int port, int idle, int slow, int addresses) : port(port) {
        for (int i = 0; i < idle + slow; ++i) {
            Conn c;
            c.slow = i >= idle;
            c.from = "127.0.0." + std::to_string(10 + i % addresses);
            Open(c, i);
            conns.push_back(c);
        }
        thread = std::thread([this] { Loop(); });
    }
    // The join must come before the closing, or Loop could still use a closed descriptor or open a
    // new one. Loop sees `stop` after its current poll, which waits 50 ms at most.
    ~HostileClients() {
        stop = true;
        thread.join();
        for (Conn& c : conns)
            if (c.fd >= 0) close(c.fd);
    }
    // Both counters are atomic because the test reads them while Loop changes them. This one goes
    // up and down with the connections; the other only grows, and passes the number of connections
    // once some have been cut twice.
    size_t OpenNow() const { return open.load(); }
    size_t ClosedByServer() const { return closedByServer.load(); }

private:
    // An fd of -1 means not connected: Loop leaves such an entry out of its poll and reopens it,
    // and the destructor skips it. `from` is kept so that a reopened connection comes from the
    // same address as before.
    struct Conn {
        int fd = -1;
        bool slow = false;
        std::string from;
        size_t sent = 0;
        Clock::time_point nextByte;
    };

    void Open(Conn& c, size_t index) {
        c.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, c.from.c_str(), &addr.sin_addr);
        // The port is still zero at the bind, so the system picks a free one on the chosen source
        // address. The same structure is then filled again with the server's address for the
        // connect.
        bool ok = c.fd >= 0 && bind(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        ok = ok && connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (!ok) {
            if (c.fd >= 0) close(c.fd);
            c.fd = -1;
            return;
        }
        // Set only after connect, which can therefore report its result directly. From here on no
        // recv or send may block, since one thread looks after all the connections.
        fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
        c.sent = 0;
        // Index 2150, for example, sends its first byte 2000 + 150 = 2150 ms after opening, so the
        // slow connections do not all send at the same moment.
        c.nextByte = Clock::now() + std::chrono::milliseconds(2000 + index % 1000);  // spread over a second
        open++;
    }

    // Each turn waits for something to happen, takes note of the connections the server has
    // closed, sends the slow bytes that are due, and finally reopens what is down.
    void Loop() {
        // The head stops inside a field value and is followed by an endless run of 'a', so the
        // blank line that would complete the request never comes.
        static const std::string kHead = "GET /parse/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        std::vector<pollfd> fds;
        // which[k] is the index in `conns` of the connection polled as fds[k]. The two indices
        // differ as soon as an earlier connection is down.
        std::vector<size_t> which;
        while (!stop) {
            fds.clear();
            which.clear();
            for (size_t i = 0; i < conns.size(); ++i) {
                if (conns[i].fd < 0) continue;
                fds.push_back({conns[i].fd, POLLIN, 0});
                which.push_back(i);
            }
            // The 50 ms limit makes sure that due bytes and `stop` are looked at even when no
            // connection has anything to report.
            poll(fds.data(), fds.size(), 50);
            auto now = Clock::now();
            for (size_t k = 0; k < fds.size(); ++k) {
                Conn& c = conns[which[k]];
                // Poll also reports errors and hang-ups that were not asked for, and the recv
                // tells them apart: 0 is an orderly close, and an error other than EAGAIN a broken
                // connection. Any data, such as an answer sent before the close, is dropped, and
                // the close itself is seen on a later turn.
                if (fds[k].revents) {
                    char buffer[4096];
                    ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                    if (n == 0 || (n < 0 && errno != EAGAIN)) {
                        close(c.fd);
                        c.fd = -1;
                        open--;
                        closedByServer++;
                    }
                    continue;
                }
                if (c.slow && now >= c.nextByte) {
                    char byte = c.sent < kHead.size() ? kHead[c.sent] : 'a';
                    // Without MSG_NOSIGNAL, writing to a connection the server has just closed
                    // could end the whole test program with SIGPIPE. A failed send leaves `sent`
                    // alone, and the close shows up through poll.
                    if (send(c.fd, &byte, 1, MSG_NOSIGNAL) == 1) c.sent++;
                    c.nextByte = now + std::chrono::seconds(2);
                }
            }
            // Checked again so that a stop requested during this turn does not first wait for a
            // round of reconnecting.
            if (stop) break;
            for (size_t i = 0; i < conns.size(); ++i)
                if (conns[i].fd < 0) Open(conns[i], i);
        }
    }

    int port;
    std::vector<Conn> conns;
    std::atomic<bool> stop{false};
    std::atomic<size_t> open{0};
    std::atomic<size_t> closedByServer{0};
    std::thread thread;
};

// Sends `sig` and waits up to `timeout` for the process to end: its exit status, or nothing when
// it still runs.
std::optional<int> ExitWithin(ServerProcess& server, int sig, std::chrono::milliseconds timeout) {
    kill(server.pid, sig);
    // WNOHANG makes waitpid return at once while the process still runs, so the loop can look
    // every 5 ms and keep to its timeout.
    for (auto until = Clock::now() + timeout; Clock::now() < until; std::this_thread::sleep_for(5ms)) {
        int status = 0;
        if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
            // The process has been collected and the system may give its number to another one, so
            // it must not be signalled or waited for again.
            server.pid = -1;
            // A normal exit gives its status, such as 0, and death by a signal gives the negated
            // signal number, so the two cannot be confused.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
    }
    return std::nullopt;
}

class HostileClientsTest : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(GetParam());
        if (!db->SkipReason().empty()) GTEST_SKIP() << db->SkipReason();
    }

    // Reads the highest resident memory the process has reached so far, in kB; being a peak, it
    // keeps a short surge that is over by the time of reading. The 6 skips "VmHWM:", and strtoul
    // passes over the blanks and stops before the unit. The result is 0 when there is no such file
    // or line.
    static size_t PeakKilobytes(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::strtoul(line.c_str() + 6, nullptr, 10);
        return 0;
    }

    std::unique_ptr<TestDatabase> db;
    TestFolder folder;
};
VELBROOK_ON_BOTH_ENGINES(HostileClientsTest);

TEST_P(HostileClientsTest, idle_and_slow_connections_leave_a_normal_client_served_and_sigterm_ends_it_within_5_s) {
    constexpr int kIdle = 2000;
    constexpr int kSlow = 300;
    // The hostile connections here, the server's as many again; each side has its own limit.
    constexpr size_t kFilesNeeded = kIdle + kSlow + 400;
    // With too low a limit, socket() would fail in this process, and that would look like the
    // server turning connections away.
    size_t limit = RaiseFileLimit();
    if (limit < kFilesNeeded)
        GTEST_SKIP() << "the open-file hard limit (ulimit -Hn) is " << limit << ", below the " << kFilesNeeded
                     << " this test needs";
    // A head deadline of 3 s, so that the server cuts every hostile connection at least once while
    // the normal client is measured (they come straight back).
    ServerProcess server(db->Url(), folder.Path(), 1, {"--head-timeout", "3", "--quiet"});
    ASSERT_GT(server.port, 0) << server.Log();
    TestClient normal(server.port);
    std::string token = normal.SignUp("normal");
    // The query in the loop leaves out records of "normal", so this one record of "other" is what
    // each answer must contain.
    normal.CreatePresent(normal.SignUp("other"), "other");

    HostileClients hostile(server.port, kIdle, kSlow, 20);
    // 99 percent of 2300 is 2277. The measurements would mean little if the load had not been
    // built up first.
    ASSERT_GE(hostile.OpenNow(), static_cast<size_t>(kIdle + kSlow) * 99 / 100) << "the load is in place";
    std::vector<double> ms;
    int failures = 0;
    int healthAnswers = 0;
    auto start = Clock::now();
    // Six seconds cover the 3 s head deadline about twice, so the measurements include moments
    // when many connections are cut and reopened together.
    for (int i = 0; Clock::now() - start < 6s; ++i) {
        auto t0 = Clock::now();
        Reply health;
        // The time measured includes connecting, so every tenth round also shows that a newcomer
        // is accepted under the load.
        if (i % 10 == 0) health = TestClient(server.port).Call("GET", "/health");  // a new connection too
        else health = normal.Call("GET", "/health");
        auto t1 = Clock::now();
        Reply others = normal.Call("GET", "/classes/Present", "", token,
                                   {{"where", R"({"UserName":{"$ne":"normal"}})"}, {"order", "ReadCount"}, {"limit", "10"}});
        auto t2 = Clock::now();
        if (health.status == 200) healthAnswers++;
        // Failures are counted instead of asserted so that the loop runs its full time and the
        // latencies are still reported.
        if (health.status != 200 || others.status != 200 || others.body["results"].size() != 1) failures++;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        std::this_thread::sleep_for(5ms);
    }
    std::sort(ms.begin(), ms.end());
    // With 1000 samples this is index 990 of the sorted times. The index stays below the size for
    // any number of samples above zero.
    double p99 = ms[ms.size() * 99 / 100];
    EXPECT_EQ(failures, 0);
    EXPECT_GT(healthAnswers, 50);
    EXPECT_LT(p99, 50.0) << "p99 over " << ms.size() << " requests; the slowest " << ms.back() << " ms";
    EXPECT_GE(hostile.ClosedByServer(), static_cast<size_t>(kIdle + kSlow)) << "the head deadline cut them";
    // Looser than the check at the start, 2070 of 2300, because some connections are between being
    // cut and being reopened at any moment.
    EXPECT_GE(hostile.OpenNow(), static_cast<size_t>(kIdle + kSlow) * 9 / 10) << "and they were held open";

    // `hostile` lives until the end of the test, so its connections are held and reopened while
    // the server tries to stop.
    auto signalled = Clock::now();
    auto status = ExitWithin(server, SIGTERM, 5000ms);
    double took = std::chrono::duration<double>(Clock::now() - signalled).count();
    ASSERT_TRUE(status.has_value()) << "still running 5 s after SIGTERM under load";
    EXPECT_EQ(*status, 0) << server.Log();
    EXPECT_LT(took, 5.0);
}

TEST_P(HostileClientsTest, a_body_that_never_ends_is_cut_at_the_limit_without_growing_the_server) {
    ServerProcess server(db->Url(), folder.Path(), 1, {"--quiet"});
    ASSERT_GT(server.port, 0) << server.Log();
    {
        // An ordinary sign-up comes first so that the memory such a request needs is already part
        // of the `before` peak.
        TestClient warm(server.port);
        warm.SignUp("warm");
    }
    const size_t before = PeakKilobytes(server.pid);
    const std::string head = "POST /parse/users HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    struct Case {
        const char* name;
        std::string head;
        bool chunked;
    };
    const Case cases[] = {
        {"300 MB in chunks", head + "Transfer-Encoding: chunked\r\n\r\n", true},
        {"300 MB announced by Content-Length", head + "Content-Length: 314572800\r\n\r\n", false},
    };
    // The chunk size is written in hexadecimal: 10000 is 65536 bytes. With its size line and the
    // closing CR LF, a piece is 7 + 65536 + 2 = 65545 bytes.
    std::string chunk = std::string("10000\r\n") + std::string(65536, 'a') + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(server.port);
        ASSERT_TRUE(conn.Send(c.head));
        // Counts what the local system accepted, including bytes still in socket buffers that the
        // server never read. The bound checked below is therefore far above the body limit, yet
        // well under 300 MB.
        size_t sent = 0;
        // The two branches yield a temporary string, and binding it to a const reference keeps it
        // alive until the end of this turn.
        const std::string& piece = c.chunked ? chunk : std::string(65536, 'a');
        while (sent < 300u * 1024 * 1024 && conn.Send(piece)) sent += piece.size();
        auto r = conn.Read();
        ASSERT_TRUE(r) << "after " << sent << " bytes";
        EXPECT_EQ(r->status, 413);
        EXPECT_LT(sent, 100u * 1024 * 1024) << "the server closed the connection rather than read it all";
    }
    const size_t after = PeakKilobytes(server.pid);
    // Allows 8 MB of growth, far less than the 300 MB offered, so a server that stored the body
    // before refusing it would fail here.
    EXPECT_LT(after, before + 8 * 1024) << "peak resident memory " << before << " kB, then " << after << " kB";
    EXPECT_EQ(server.Kill(SIGTERM), 0);
}

TEST_P(HostileClientsTest, the_log_has_one_escaped_line_per_request_and_nothing_from_heads_or_bodies) {
    ServerProcess server(db->Url(), folder.Path(), 1);
    ASSERT_GT(server.port, 0) << server.Log();
    std::string token;
    {
        TestClient c(server.port);
        token = c.SignUp("logged");
    }
    const std::string password = "pw-logged";
    // Pipelined in one write, some 8 KB: the old layer lost its place at 4 KB and logged the rest
    // of the stream as a path.
    std::string batch;
    int requests = 0;
    // Counting the requests as they are added keeps the expected numbers of answers and log lines
    // in step with the batch: 35 requests here, and 36 lines with the sign-up.
    auto add = [&](const std::string& r) {
        batch += r;
        requests++;
    };
    // Decoded and written as it stands, this path would break the line and add a second one that
    // looks like a genuine request answered with 200.
    add(RawRequest("GET", "/health%0AGET%20/parse/forged%20200%200.1ms"));
    // Covers a carriage return, an escape byte, a backslash, a space and a three-byte UTF-8
    // character. The backslash must be escaped as well, or a path could contain text that looks
    // like the log's own escapes.
    add(RawRequest("GET", "/health%0D%1B[2J%5C%20%E3%81%82"));
    // The password travels once in a query and once in a body, and is searched for in the log at
    // the end.
    add(RawRequest("GET", "/login?username=logged&password=" + password));
    add(RawRequest("POST", "/login", R"({"username":"logged","password":")" + password + "\"}"));
    for (int i = 0; i < 30; ++i) add(RawRequest("GET", "/users/me", "", token, "X-Filler: " + std::string(150, 'f') + "\r\n"));
    // This one has to come last: the server closes the connection after refusing it, and requests
    // behind it would get no answer.
    add("GET /parse/health\r\nGET /parse/forged-by-head HTTP/1.1\r\nHost: x\r\n\r\n");  // refused: 400, closed
    ASSERT_GT(batch.size(), 8000u);
    RawConnection conn(server.port);
    ASSERT_TRUE(conn.Send(batch));
    int answered = 0;
    while (auto r = conn.Read()) answered++;
    EXPECT_EQ(answered, requests);
    ASSERT_EQ(server.Kill(SIGTERM), 0);

    std::istringstream log(server.Log());
    // Lines that start with the program's name are its own messages and are left out, so the count
    // covers requests only.
    std::vector<std::string> requestLines;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("velbrook-server: ", 0) != 0) requestLines.push_back(line);
    // The sign-up above and the batch. A line is written once its answer is sent, so the sign-up's
    // may follow lines of the batch; the batch's own come in order (one connection).
    ASSERT_EQ(requestLines.size(), static_cast<size_t>(requests + 1)) << server.Log();
    auto signUp = std::find_if(requestLines.begin(), requestLines.end(),
                               [](const std::string& l) { return l.rfind("POST /parse/users ", 0) == 0; });
    ASSERT_NE(signUp, requestLines.end()) << server.Log();
    EXPECT_TRUE(std::regex_match(*signUp, std::regex(R"(POST /parse/users 201 \d+\.\dms)"))) << *signUp;
    // With the sign-up gone, the first, second and last entries are those of the batch, which the
    // checks below pick by position.
    requestLines.erase(signUp);
    // A method, a path, a status and a time, with a dash where the method or path is unknown. The
    // path may not contain white space, so a request that slipped in a field of its own would not
    // match.
    static const std::regex form(R"(([A-Z]+|-) (/\S*|-) \d{3} \d+\.\dms)");
    for (const std::string& line : requestLines) { EXPECT_TRUE(std::regex_match(line, form)) << line; }
    // Searching backwards from position 0 makes this a test of how the line starts. The doubled
    // backslashes stand for single ones: the log holds the four characters \x0a in place of the
    // line feed.
    EXPECT_EQ(requestLines[0].rfind("GET /parse/health\\x0aGET\\x20/parse/forged\\x20200\\x200.1ms 404 ", 0), 0u)
        << requestLines[0];
    EXPECT_EQ(requestLines[1].rfind("GET /parse/health\\x0d\\x1b[2J\\x5c\\x20\\xe3\\x81\\x82 404 ", 0), 0u)
        << requestLines[1];
    // No method or path is logged for the head that could not be parsed, so its text cannot reach
    // the log.
    EXPECT_EQ(requestLines.back().rfind("- - 400 ", 0), 0u) << requestLines.back();
    const std::string all = server.Log();
    EXPECT_EQ(all.find(password), std::string::npos);
    EXPECT_EQ(all.find(token), std::string::npos);
    EXPECT_EQ(all.find("fffff"), std::string::npos);
    EXPECT_EQ(all.find("forged-by-head"), std::string::npos);
}

}  // namespace
}  // namespace VelbrookTest
