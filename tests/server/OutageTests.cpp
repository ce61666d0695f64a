// The database failing under the server: a full disk, a stopped and a hung PostgreSQL. Guards
// against 500s where the client should come back later, requests (and /health) that hang with the
// database, a log line per failed request, writes counted while they failed, and a server that
// does not recover when the database returns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace VelbrookTest {
namespace {

using Clock = std::chrono::steady_clock;
const std::string kIncrement = R"({"ReadCount":{"__op":"Increment","amount":1}})";

// A SQLite file system whose writes fail with SQLITE_FULL while `diskFull` is set: the default
// for every connection opened after Install(), passing everything else to the real one.
namespace failing_disk {

// Atomic because the test flips it while the server, running in the same process, may be writing
// from another thread.
std::atomic<bool> diskFull{false};
sqlite3_vfs* real = nullptr;
// SQLite keeps the pointer to a registered VFS, and open files point at `methods`, so both live at
// namespace scope and outlast every connection.
sqlite3_vfs vfs;
sqlite3_io_methods methods;

// What SQLite sees as one file: this header, then the real VFS's own file object directly behind
// it in the same allocation. `base` has to come first, because SQLite hands back a `sqlite3_file*`
// that is cast to `File*`.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};
sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
const sqlite3_io_methods& M(sqlite3_file* f) { return *Inner(f)->pMethods; }

// Opens the real file in the space behind the header and passes the real VFS its own pointer, not
// ours. SQLite calls xClose on a file whose pMethods is set, even after a failed open, so pMethods
// stays null unless the inner file opened and has methods to forward to.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = real->xOpen(real, name, f->inner, flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK && f->inner->pMethods ? &methods : nullptr;
    return rc;
}

// Has to run before the database is opened, since a connection keeps the VFS it was opened with.
// Later calls do nothing: a second pass would find this VFS as the default, take it for the real
// one, and Open would call itself without end.
void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        real = sqlite3_vfs_find(nullptr);
        // Copying the real VFS keeps its other functions and its application data, so deleting
        // files, checking access, randomness and time work as before; only the name, the file size
        // and xOpen differ.
        vfs = *real;
        vfs.zName = "velbrook-failing-disk";
        // SQLite allocates this many bytes per file, so it has to cover the header and the real
        // file object. With the real size alone, the inner file would run past the end of the
        // block.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = Open;
        methods = {};
        // Version 3 tells SQLite that the shared-memory methods (version 2, used by write-ahead
        // logging) and xFetch/xUnfetch (version 3, memory-mapped reads) are present, so all of
        // them have to be filled in below.
        methods.iVersion = 3;
        methods.xClose = [](sqlite3_file* f) { return M(f).xClose(Inner(f)); };
        methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return M(f).xRead(Inner(f), b, n, o); };
        // The one method that does not simply forward. Reads, locks and syncs still reach the real
        // file while the disk is "full", which is what lets the test demand that reads go on.
        methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return diskFull ? SQLITE_FULL : M(f).xWrite(Inner(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return M(f).xTruncate(Inner(f), s); };
        methods.xSync = [](sqlite3_file* f, int flags) { return M(f).xSync(Inner(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return M(f).xFileSize(Inner(f), s); };
        methods.xLock = [](sqlite3_file* f, int l) { return M(f).xLock(Inner(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return M(f).xUnlock(Inner(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return M(f).xCheckReservedLock(Inner(f), r); };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) { return M(f).xFileControl(Inner(f), op, a); };
        methods.xSectorSize = [](sqlite3_file* f) { return M(f).xSectorSize(Inner(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) { return M(f).xDeviceCharacteristics(Inner(f)); };
        methods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
            return M(f).xShmMap(Inner(f), r, s, e, p);
        };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return M(f).xShmLock(Inner(f), o, n, fl); };
        methods.xShmBarrier = [](sqlite3_file* f) { M(f).xShmBarrier(Inner(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return M(f).xShmUnmap(Inner(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return M(f).xFetch(Inner(f), o, n, p); };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return M(f).xUnfetch(Inner(f), o, p); };
        // The 1 makes it the default VFS, so connections that name no VFS go through it.
        sqlite3_vfs_register(&vfs, 1);
    });
}

}  // namespace failing_disk

// What the process writes on stderr while it lives.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so output is caught whether it goes through stdio, iostreams
    // or a plain write. The flush first sends pending text to the old target. Closing `f`
    // afterwards only drops the extra descriptor; 2 keeps the file open.
    explicit StderrCapture(const std::string& path) : path(path) {
        std::fflush(stderr);
        saved = dup(2);
        FILE* f = std::fopen(path.c_str(), "w");
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    ~StderrCapture() { Restore(); }
    // Puts the old stderr back and returns what was written meanwhile. `saved` becomes -1, so the
    // destructor's later call only reads the file again; that destructor also restores stderr when
    // a failed ASSERT leaves the test early.
    std::string Restore() {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
        return ServerProcess::Read(path);
    }

private:
    std::string path;
    int saved = -1;
};

// Counts lines, not occurrences: "a a\nb\na" with "a" gives 2. A last line without a newline
// counts too.
size_t CountLines(const std::string& text, const std::string& containing) {
    std::istringstream in(text);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos) ++n;
    return n;
}

TEST(DiskFull, writes_answer_503_with_retry_after_reads_go_on_and_the_log_stays_short) {
    failing_disk::Install();
    TestDatabase db(DbEngine::Sqlite);
    TestFolder logs;
    VelbrookServer::EmbeddedServer server;
    ASSERT_TRUE(server.Start(TestSettings(db.Url())).ok());
    TestClient client(server.Port());
    std::string alice = client.SignUp("alice");
    std::string bob = client.SignUp("bob");
    std::string id = client.CreatePresent(alice, "alice");

    // Set only after the sign-ups and the create above, which need working writes themselves.
    failing_disk::diskFull = true;
    StderrCapture capture(logs.Path() + "/stderr");
    constexpr int kTries = 40;
    for (int i = 0; i < kTries; ++i) {
        // Bob sends the PUT because an owner's read of her own record is refused, and alice the
        // POST because the record carries her name. The explicit std::string wrappers give both
        // tuples the same type, which the braced list needs.
        for (auto [method, path, body] :
             {std::tuple{"PUT", "/classes/Present/" + id, kIncrement},
              std::tuple{"POST", std::string("/classes/Present"), std::string(R"({"UserName":"alice","DecoId":1})")}}) {
            Reply r = client.Call(method, path, body, method == std::string("PUT") ? bob : alice);
            ASSERT_EQ(r.status, 503) << method << " " << r.body.dump();
            EXPECT_EQ(r.Header("Retry-After"), "5");
            EXPECT_EQ(r.body.value("code", 0), 1);
        }
        ASSERT_EQ(client.Call("GET", "/classes/Present/" + id, "", bob).status, 200) << "reads go on";
    }
    EXPECT_EQ(client.Call("GET", "/health").status, 200) << "the database answers reads";
    std::string log = capture.Restore();
    // 40 rounds of two failing writes make 80 failures. At least one line has to report them, and
    // two are allowed because the loop may run across the border of a logging interval.
    size_t lines = CountLines(log, "database failing");
    EXPECT_GE(lines, 1u) << log;
    EXPECT_LE(lines, 2u) << "one line per interval, not per request:\n" << log;

    failing_disk::diskFull = false;
    Reply counted = client.Call("PUT", "/classes/Present/" + id, kIncrement, bob);
    EXPECT_EQ(counted.status, 200) << counted.body.dump();
    // The 40 refused increments left nothing behind: a count of 41 here would mean they were
    // applied after all, and 1 is this request alone.
    EXPECT_EQ(counted.body.value("ReadCount", -1), 1) << "none of the failed increments counted";
    EXPECT_EQ(client.Call("GET", "/classes/Present", "", bob).body["results"].size(), 1u) << "no failed create stayed";
}

// A PostgreSQL cluster of the test's own (scripts/pg-cluster in a folder of its own), so that
// stopping it disturbs no other test.
class OwnCluster {
public:
    OwnCluster() {
        const char* base = std::getenv("VELBROOK_PG_DIR");
        // The process id keeps test runs going on at the same time in separate folders.
        dir = std::string(base && *base ? base : "/tmp/velbrook-pg") + "-outage-" + std::to_string(getpid());
        std::string out = Script("start");
        // The URL is whatever stands between this mark and the next single quote: `export
        // VELBROOK_TEST_PG='abc'` gives `abc`. If the script prints no such line, `url` stays
        // empty and the test fails on that before it starts a server.
        const std::string mark = "export VELBROOK_TEST_PG='";
        if (auto at = out.find(mark); at != std::string::npos)
            url = out.substr(at + mark.size(), out.find('\'', at + mark.size()) - at - mark.size());
    }
    ~OwnCluster() {
        // A frozen postmaster cannot act on a shutdown request, so it is woken first in case the
        // test ended while the cluster was hung.
        Signal(SIGCONT);
        Script("stop");
    }
    // Runs the script through the shell and returns its output, with stderr merged in. The exit
    // status is not reported: callers judge by the text, so "down" and "up" count as successful
    // when they print nothing.
    std::string Script(const std::string& command) {
        std::string line = "VELBROOK_PG_DIR='" + dir + "' '" VELBROOK_SOURCE_DIR "/scripts/pg-cluster' " + command + " 2>&1";
        std::string out;
        if (FILE* p = popen(line.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }
    // The postmaster and its children (the backends the server is connected to, among them).
    void Signal(int sig) {
        // After a SIGSTOP the recorded list is used, so the SIGCONT goes to the processes noted as
        // frozen; with nothing recorded, the current processes are looked up. The list is emptied
        // again by any signal other than SIGSTOP.
        for (pid_t pid : stopped.empty() ? Processes() : stopped) kill(pid, sig);
        stopped = sig == SIGSTOP ? Processes() : std::vector<pid_t>{};
    }

    std::string dir;
    std::string url;

private:
    // Reads the postmaster's id from the first line of its pid file, then searches /proc for its
    // direct children, which include the backends because the postmaster forks them itself.
    // Returns an empty list when there is no pid file, so Signal then does nothing.
    std::vector<pid_t> Processes() {
        std::vector<pid_t> pids;
        std::ifstream pidFile(dir + "/data/postmaster.pid");
        pid_t postmaster = 0;
        // An id of 0 or below has to be refused, since kill() would take it for a whole process
        // group or more.
        if (!(pidFile >> postmaster) || postmaster <= 0) return pids;
        pids.push_back(postmaster);
        for (auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            // The line reads like `4242 (postgres) S 4200 ...`. The name in parentheses may itself
            // hold spaces or parentheses, so parsing starts after the last `)`: close + 2 leaves
            // `S 4200 ...`, the state and then the parent. A process that ended meanwhile yields
            // no text and is skipped.
            auto close = text.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(text.substr(close + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == postmaster) pids.push_back(std::atoi(name.c_str()));
        }
        return pids;
    }
    std::vector<pid_t> stopped;
};

TEST(PostgresOutage, a_stopped_or_hung_database_gives_503_within_the_deadline_and_the_server_recovers) {
    if (!std::getenv("VELBROOK_TEST_PG") || !std::filesystem::exists("/usr/lib/postgresql/15/bin/initdb"))
        GTEST_SKIP() << "PostgreSQL tests are off (VELBROOK_TEST_PG is not set)";
    OwnCluster cluster;
    ASSERT_FALSE(cluster.url.empty()) << "the test's own cluster did not start";
    VelbrookServer::ServerSettings s = TestSettings(cluster.url);
    s.databaseTimeoutMs = 1000;
    s.sessionCacheSeconds = 0;  // every request asks the database
    VelbrookServer::EmbeddedServer server;
    ASSERT_TRUE(server.Start(s).ok());
    TestClient client(server.Port());
    std::string alice = client.SignUp("alice");
    std::string bob = client.SignUp("bob");
    std::string id = client.CreatePresent(alice, "alice");

    // Each answered 503 with Retry-After, well within the deadline (a second), the client's grace
    // beyond it (a second) and one connect time-out (two seconds).
    auto expectUnavailable = [&](const char* phase) {
        SCOPED_TRACE(phase);
        // One read, one write and the health check. /health goes without a session token, so its
        // 503 comes from its own look at the database and not from a session lookup.
        for (auto [method, path, body, token] :
             {std::tuple{"GET", "/classes/Present/" + id, std::string(), std::optional<std::string>(bob)},
              std::tuple{"PUT", "/classes/Present/" + id, kIncrement, std::optional<std::string>(bob)},
              std::tuple{"GET", std::string("/health"), std::string(), std::optional<std::string>()}}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            auto start = Clock::now();
            Reply r = client.Call(method, path, body, token);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            EXPECT_EQ(r.status, 503) << r.body.dump();
            EXPECT_EQ(r.Header("Retry-After"), "5");
            // The three waits named above add up to 4 seconds; the rest is slack for a busy
            // machine.
            EXPECT_LT(seconds, 4.5);
        }
    };
    // Polls /health for up to 20 seconds, then sends one increment. `readCount` is the total
    // expected after it, so an increment that was answered 503 but stored anyway shows up as a
    // number too high.
    auto expectRecovery = [&](const char* phase, int readCount) {
        SCOPED_TRACE(phase);
        auto until = Clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (Clock::now() < until && (status = client.Call("GET", "/health").status) != 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(status, 200) << "the server did not recover";
        Reply counted = client.Call("PUT", "/classes/Present/" + id, kIncrement, bob);
        EXPECT_EQ(counted.status, 200) << counted.body.dump();
        EXPECT_EQ(counted.body.value("ReadCount", -1), readCount);
        EXPECT_EQ(client.Call("GET", "/users/me", "", alice).status, 200) << "sessions survive";
    };

    // The first kind of outage: nobody listens any more, so connections break or are refused
    // instead of hanging.
    std::string down = cluster.Script("down");
    ASSERT_TRUE(down.empty()) << down;
    expectUnavailable("stopped");
    std::string up = cluster.Script("up");
    ASSERT_TRUE(up.empty()) << up;
    expectRecovery("after the restart", 1);

    // Stopped processes answer nothing at all: only the deadline ends the wait.
    cluster.Signal(SIGSTOP);
    expectUnavailable("hung");
    cluster.Signal(SIGCONT);
    // One from the first recovery and one from this one. The PUT sent while the backends were
    // frozen must not be carried out once they wake, which would make it 3.
    expectRecovery("after the hang", 2);
}

}  // namespace
}  // namespace VelbrookTest
