// velbrook-server: see --help, and docs/server.md for running a shared server.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/CommandLine.h"
#include "server/ClientAddress.h"
#include "server/HttpServer.h"

namespace {

// Printed unchanged by --help. The defaults quoted here are plain text with no link to the code,
// so a changed default in ServerSettings, or in main for the listen address, has to be copied here
// by hand.
const char* kUsage = R"(Usage: velbrook-server [OPTION]...
Serves the game's backend (users, log-in, presents) over HTTP.

  --listen HOST:PORT   address to serve on (VELBROOK_LISTEN; default 127.0.0.1:1337;
                       port 0 picks a free one)
  --db URL             sqlite:PATH or postgres://user@host:port/db (VELBROOK_DB; required)
  --app-id ID          application id clients must send (VELBROOK_APP_ID; required)
  --rest-key KEY       REST API key clients must send (VELBROOK_REST_KEY; required)
  --base-path PATH     prefix of every route (VELBROOK_BASE_PATH; default /parse)
  --tls-cert FILE      serve HTTPS with this PEM certificate (VELBROOK_TLS_CERT)
  --tls-key FILE       ... and this PEM private key (VELBROOK_TLS_KEY)
  --threads N          threads serving the connections (VELBROOK_THREADS; 24)
  --max-connections N  open connections in all (VELBROOK_MAX_CONNECTIONS; 10000)
  --max-connections-per-address N
                       ... from one client address (VELBROOK_MAX_CONNECTIONS_PER_ADDRESS; 256)
  --backlog N          connections waiting to be accepted (VELBROOK_BACKLOG; 4096)
  --head-timeout S     seconds for a request's head (VELBROOK_HEAD_TIMEOUT; 10)
  --body-timeout S     seconds for its body (VELBROOK_BODY_TIMEOUT; 30)
  --idle-timeout S     seconds a kept-alive connection may wait (VELBROOK_IDLE_TIMEOUT; 30)
  --write-timeout S    seconds for a response to be taken (VELBROOK_WRITE_TIMEOUT; 10)
  --stop-grace S       seconds for requests in flight on a stop (VELBROOK_STOP_GRACE; 3)
  --db-connections N   PostgreSQL pool size (VELBROOK_DB_CONNECTIONS; 16)
  --auth-per-minute N  sign-ups + log-ins per client address per minute (VELBROOK_AUTH_PER_MINUTE; 30)
  --auth-burst N       ... of which at once (VELBROOK_AUTH_BURST; 10)
  --sign-ups-per-minute N  sign-ups from all addresses together, for all processes on the
                       database (VELBROOK_SIGN_UPS_PER_MINUTE; 120)
  --read-interval S    one reader counts one record's read at most once per S seconds
                       (VELBROOK_READ_INTERVAL; 1; 0: no bound)
  --db-timeout S       deadline of every database call; past it the answer is 503
                       (VELBROOK_DB_TIMEOUT; 5)
  --session-cache S    a session looked up is remembered S seconds; a log-out through another
                       process takes effect here within that (VELBROOK_SESSION_CACHE; 5; 0: off)
  --trusted-proxies LIST  peers whose X-Forwarded-For names the client: addresses or networks,
                       comma-separated (VELBROOK_TRUSTED_PROXIES; none)
  --quiet              no per-request log lines
  -h, --help           this text
  --version            the program's name and version

Values go as --opt VALUE or --opt=VALUE; an option on the command line wins over its variable.
Secrets given on the command line are visible to other local users in the process list;
prefer the environment variables for --rest-key and a postgres password.
On SIGTERM or SIGINT the server stops accepting, closes idle connections, answers the requests
in flight (for up to --stop-grace seconds), closes the rest and exits 0.
Exit status: 0 after a clean stop, 1 when it cannot open the database or bind, 2 for a bad
command line.
)";

// A usage error, GNU style: the reason, a pointer to --help, exit status 2.
int UsageError(const std::string& reason) {
    std::fprintf(stderr, "velbrook-server: %s\nTry 'velbrook-server --help' for more information.\n", reason.c_str());
    // The status is returned rather than passed to exit(), so main can write "return
    // UsageError(...)". The numeric lambda in main drops it, and main then returns 2 itself.
    return 2;
}

// Splits HOST:PORT and fills s.host and s.port, but only once both parts have passed, so a false
// result leaves s as it was. "[::1]:8080" gives host "::1" and port 8080.
bool ParseListen(const std::string& value, VelbrookServer::ServerSettings& s) {
    // The last colon is the separator, because an IPv6 address has colons of its own. An empty
    // host, as in ":1337", is refused.
    size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = value.substr(0, colon);
    // Brackets set an IPv6 address apart from the port and are not part of the address. The size
    // test leaves a bare "[]" as it stands.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    long port = std::strtol(value.c_str() + colon + 1, &end, 10);
    // The last test catches a missing port: for "localhost:" strtol reads nothing and returns 0,
    // which would otherwise pass as a request for any free port. A number too large for long comes
    // back as LONG_MAX and fails the range test.
    if (*end != '\0' || port < 0 || port > 65535 || end == value.c_str() + colon + 1) return false;
    s.host = host;
    s.port = static_cast<int>(port);
    return true;
}

// Accepts a whole string that is one finite number above 0, or 0 itself when zeroAllowed is set.
// Fractions pass, so "0.5" is valid. out is written even when the result is false, so callers must
// check the result first.
bool ParseNumber(const std::string& value, double& out, bool zeroAllowed) {
    char* end = nullptr;
    out = std::strtod(value.c_str(), &end);
    // An empty string needs its own test: strtod returns 0 for it with end on the terminator,
    // which would pass where zero is allowed. *end refuses trailing text such as "10s", and
    // isfinite refuses "inf", "nan" and overflow such as "1e999".
    return !value.empty() && *end == '\0' && std::isfinite(out) && (out > 0 || (zeroAllowed && out == 0));
}

// Comma-separated addresses or networks; false at the first that is neither.
bool ParseProxies(const std::string& value, std::vector<std::string>& out, std::string& bad) {
    // This set serves to validate entries and is dropped on return; the caller gets the entries as
    // text in out.
    VelbrookServer::AddressSet check;
    size_t start = 0;
    // start may equal the size, after a trailing comma or for an empty value. substr then yields
    // an empty entry and the loop ends at the break below, so an empty list is valid and adds
    // nothing.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string entry = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        if (!entry.empty()) {
            if (!check.Add(entry)) {
                // Entries accepted before the bad one stay in out. That does no harm in main,
                // which exits on false.
                bad = entry;
                return false;
            }
            out.push_back(entry);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace

// Settings are built in layers: defaults, then environment variables, then command-line options,
// and the merged text is parsed and checked after that. Next come the process-wide steps, the file
// limit and the signal mask, which must precede the server and its threads. Last, the server is
// opened, announced and run until it stops.
int main(int argc, char** argv) {
    VelbrookServer::ServerSettings s;
    std::string listen = "127.0.0.1:1337";
    // A variable that is set but empty counts as unset, so it cannot wipe out a default.
    auto env = [](const char* name, std::string& out) {
        if (const char* v = std::getenv(name); v && *v) out = v;
    };
    // Numbers stay text until both sources are merged. A bad value in a variable is therefore not
    // reported when an option replaces it, and an empty string means that the default in
    // ServerSettings stands.
    std::string threads, dbConnections, authPerMinute, authBurst, signUps, readInterval, dbTimeout, sessionCache,
        proxies;
    std::string maxConnections, perAddress, backlog, headTimeout, bodyTimeout, idleTimeout, writeTimeout,
        stopGrace;
    env("VELBROOK_LISTEN", listen);
    env("VELBROOK_DB", s.database);
    env("VELBROOK_APP_ID", s.appId);
    env("VELBROOK_REST_KEY", s.restKey);
    env("VELBROOK_BASE_PATH", s.basePath);
    env("VELBROOK_TLS_CERT", s.tlsCertFile);
    env("VELBROOK_TLS_KEY", s.tlsKeyFile);
    env("VELBROOK_THREADS", threads);
    env("VELBROOK_DB_CONNECTIONS", dbConnections);
    env("VELBROOK_AUTH_PER_MINUTE", authPerMinute);
    env("VELBROOK_AUTH_BURST", authBurst);
    env("VELBROOK_SIGN_UPS_PER_MINUTE", signUps);
    env("VELBROOK_READ_INTERVAL", readInterval);
    env("VELBROOK_DB_TIMEOUT", dbTimeout);
    env("VELBROOK_SESSION_CACHE", sessionCache);
    env("VELBROOK_TRUSTED_PROXIES", proxies);
    env("VELBROOK_MAX_CONNECTIONS", maxConnections);
    env("VELBROOK_MAX_CONNECTIONS_PER_ADDRESS", perAddress);
    env("VELBROOK_BACKLOG", backlog);
    env("VELBROOK_HEAD_TIMEOUT", headTimeout);
    env("VELBROOK_BODY_TIMEOUT", bodyTimeout);
    env("VELBROOK_IDLE_TIMEOUT", idleTimeout);
    env("VELBROOK_WRITE_TIMEOUT", writeTimeout);
    env("VELBROOK_STOP_GRACE", stopGrace);

    // Ties each option that takes a value to the string it fills. Both the parser's specs and the
    // assignment loop below are derived from this table, so a new option needs one entry here,
    // plus its env line above and, for a number, its conversion below.
    const std::pair<std::string_view, std::string*> valued[] = {
        {"listen", &listen},
        {"db", &s.database},
        {"app-id", &s.appId},
        {"rest-key", &s.restKey},
        {"base-path", &s.basePath},
        {"tls-cert", &s.tlsCertFile},
        {"tls-key", &s.tlsKeyFile},
        {"threads", &threads},
        {"db-connections", &dbConnections},
        {"auth-per-minute", &authPerMinute},
        {"auth-burst", &authBurst},
        {"sign-ups-per-minute", &signUps},
        {"read-interval", &readInterval},
        {"db-timeout", &dbTimeout},
        {"session-cache", &sessionCache},
        {"trusted-proxies", &proxies},
        {"max-connections", &maxConnections},
        {"max-connections-per-address", &perAddress},
        {"backlog", &backlog},
        {"head-timeout", &headTimeout},
        {"body-timeout", &bodyTimeout},
        {"idle-timeout", &idleTimeout},
        {"write-timeout", &writeTimeout},
        {"stop-grace", &stopGrace},
    };
    std::vector<Engine::OptionSpec> specs = {
        {.name = "help", .shortName = 'h', .takesValue = false},
        {.name = "version", .shortName = 0, .takesValue = false},
        {.name = "quiet", .shortName = 0, .takesValue = false},
    };
    for (const auto& [name, field] : valued) specs.push_back({.name = name, .shortName = 0, .takesValue = true});
    auto line = Engine::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), specs);
    if (!line) return UsageError(line.error());
    if (!line->operands.empty()) return UsageError("unexpected argument '" + line->operands.front() + "'");
    // Options are applied in list order, so a later entry with the same name overwrites an earlier
    // one. --help and --version return at once, before the check for required settings, and so
    // work without a database or keys.
    for (const auto& option : line->options) {
        if (option.name == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option.name == "version") {
            // VELBROOK_VERSION must expand to a string literal, since it is joined to the text
            // before it at compile time.
            std::puts("velbrook-server (Velbrook) " VELBROOK_VERSION);
            return 0;
        }
        if (option.name == "quiet") {
            s.logRequests = false;
            continue;
        }
        for (const auto& [name, field] : valued)
            if (option.name == name) *field = option.value;
    }
    if (!ParseListen(listen, s)) return UsageError("bad --listen " + listen + " (expected HOST:PORT)");
    double number = 0;
    // Converts one merged value and hands it to apply. Empty text succeeds without calling apply,
    // which keeps the default. On a bad value it prints the usage error itself and returns false.
    auto numeric = [&](const std::string& value, const char* name, auto apply, bool zeroAllowed = false) {
        if (value.empty()) return true;
        if (!ParseNumber(value, number, zeroAllowed)) {
            UsageError(std::string("bad ") + name + " " + value +
                       (zeroAllowed ? " (expected a number, 0 or above)" : " (expected a number above 0)"));
            return false;
        }
        apply(number);
        return true;
    };
    // The || chain stops at the first bad value, so one error is printed per run. Zero is accepted
    // just for --read-interval and --session-cache, where it switches the feature off.
    // --db-timeout goes from seconds to whole milliseconds, at least 1: 2.5 becomes 2500, while
    // 0.0004 would round to 0 and is raised to 1. --backlog is capped at 65535 before the cast to
    // int.
    if (!numeric(threads, "--threads", [&](double v) { s.threads = static_cast<int>(v); }) ||
        !numeric(dbConnections, "--db-connections", [&](double v) { s.databaseConnections = static_cast<int>(v); }) ||
        !numeric(authPerMinute, "--auth-per-minute", [&](double v) { s.authPerMinute = v; }) ||
        !numeric(authBurst, "--auth-burst", [&](double v) { s.authBurst = v; }) ||
        !numeric(signUps, "--sign-ups-per-minute", [&](double v) { s.signUpsPerMinute = v; }) ||
        !numeric(readInterval, "--read-interval", [&](double v) { s.readIntervalSeconds = v; }, true) ||
        !numeric(dbTimeout, "--db-timeout",
                 [&](double v) { s.databaseTimeoutMs = std::max<int64_t>(1, std::llround(v * 1000)); }) ||
        !numeric(sessionCache, "--session-cache", [&](double v) { s.sessionCacheSeconds = v; }, true) ||
        !numeric(maxConnections, "--max-connections", [&](double v) { s.maxConnections = static_cast<size_t>(v); }) ||
        !numeric(perAddress, "--max-connections-per-address",
                 [&](double v) { s.maxConnectionsPerAddress = static_cast<size_t>(v); }) ||
        !numeric(backlog, "--backlog", [&](double v) { s.listenBacklog = static_cast<int>(std::min(v, 65535.0)); }) ||
        !numeric(headTimeout, "--head-timeout", [&](double v) { s.headTimeoutSeconds = v; }) ||
        !numeric(bodyTimeout, "--body-timeout", [&](double v) { s.bodyTimeoutSeconds = v; }) ||
        !numeric(idleTimeout, "--idle-timeout", [&](double v) { s.idleTimeoutSeconds = v; }) ||
        !numeric(writeTimeout, "--write-timeout", [&](double v) { s.writeTimeoutSeconds = v; }) ||
        !numeric(stopGrace, "--stop-grace", [&](double v) { s.stopGraceSeconds = v; }))
        return 2;
    if (std::string bad; !ParseProxies(proxies, s.trustedProxies, bad))
        return UsageError("bad --trusted-proxies entry '" + bad + "' (expected an address or a network like 10.0.0.0/8)");
    // Checked after merging, so each of the three may come from either source.
    if (s.database.empty() || s.appId.empty() || s.restKey.empty())
        return UsageError("--db, --app-id and --rest-key are required");
    while (s.basePath.size() > 1 && s.basePath.back() == '/') s.basePath.pop_back();
    // The loop above stops at one character, so "/parse//" becomes "/parse" but "/" survives it.
    // The root is then stored as an empty prefix.
    if (s.basePath == "/") s.basePath.clear();

    // Every connection is a file: take all the process may have (the server counts on it in
    // --max-connections and warns when the limit leaves less room).
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges. A failure here is
    // not fatal: the old limit stays.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken by one thread with sigwait, so that no handler runs inside a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before any thread is started, because new threads inherit this mask. A thread with
    // these signals unblocked could receive SIGTERM and the default action would end the process
    // without a clean stop. A signal that arrives before the waiter runs stays pending until
    // sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed raises SIGPIPE, which ends the process by
    // default. Ignored, it turns into an EPIPE error on that one write.
    signal(SIGPIPE, SIG_IGN);

    VelbrookServer::HttpServer server(s);
    // On success this holds the port for the address line below, which matters when port 0 was
    // asked for.
    auto port = server.Open();
    if (!port.ok()) {
        std::fprintf(stderr, "velbrook-server: %s\n", port.error().c_str());
        return 1;
    }
    // A warning only: the server still starts, with the lower limit.
    if (server.ConnectionLimit() < s.maxConnections)
        std::fprintf(stderr, "velbrook-server: the open-file limit (ulimit -n) leaves room for %zu connections, not %zu\n",
                     server.ConnectionLimit(), s.maxConnections);
    // Takes one signal, asks the server to stop, and ends. The signals stay blocked afterwards, so
    // a second Ctrl+C does not cut the grace period short. The lambda uses server and stopSignals
    // by reference, both living in main's frame.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        std::fprintf(stderr, "velbrook-server: signal %d, finishing requests in flight\n", sig);
        server.Stop();
    });
    // Joining instead would hang if Run returned without a signal, as the thread would still sit
    // in sigwait. Destroying a std::thread that is neither joined nor detached ends the program.
    waiter.detach();
    // The address line is on stdout so that scripts can wait for it.
    std::printf("velbrook-server listening on %s://%s:%d%s\n", s.tlsCertFile.empty() ? "http" : "https",
                s.host.c_str(), port.value(), s.basePath.c_str());
    // Into a pipe or file stdout is fully buffered, so without the flush a waiting script would
    // not see the line while the server runs.
    std::fflush(stdout);
    // Holds the main thread while the server serves. Its result picks the exit status: 0 for true,
    // 1 for false.
    bool ok = server.Run();
    std::fputs("velbrook-server: stopped\n", stderr);
    return ok ? 0 : 1;
}
