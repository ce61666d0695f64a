#include "server/HttpServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Api.h"
#include "server/ClientAddress.h"
#include "server/Secrets.h"
#include "server/Store.h"

namespace VelbrookServer {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Strand = asio::strand<asio::io_context::executor_type>;
using Socket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;
using Acceptor = asio::basic_socket_acceptor<tcp, Strand>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>, Strand>;
using TlsStream = asio::ssl::stream<Socket>;

// Unparsed bytes a connection may hold: a head up to maxHeaderBytes, a chunk-size line, or the
// start of pipelined requests. Body bytes move into the request as they are parsed.
constexpr size_t kBufferBytes = 64 * 1024;
// After a last answer, how long and how much of what the client still sends is read and dropped,
// so that its unread data does not reset the connection before it has read the answer.
constexpr double kLingerSeconds = 1;
constexpr size_t kLingerBytes = 1024 * 1024;
// Over this many, the refused-connection and accept-failure counts are logged once per period.
constexpr int64_t kReportPeriodMs = 10'000;
// Files the process needs besides client sockets: the database's (SQLite keeps two per
// connection, up to 33 connections), the pool's, epoll, timers and standard streams.
constexpr size_t kReservedFiles = 256;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A log field cannot end the line, split into two fields or carry a terminal escape: every byte
// outside printable ASCII, the space and the backslash are written as \xNN.
std::string ForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a '%' not followed by two hex digits stays as it is. In a query string '+'
// stands for a space, in a path it does not.
std::string Decode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexDigit(s[i + 1]);
            int lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
    }
    return out;
}

void ParseQuery(std::string_view q, std::multimap<std::string, std::string>& out) {
    while (!q.empty()) {
        size_t amp = q.find('&');
        std::string_view part = q.substr(0, amp);
        q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
        if (part.empty()) continue;
        size_t eq = part.find('=');
        std::string_view key = part.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        out.emplace(Decode(key, true), Decode(value, true));
    }
}

std::string ErrorBody(int code, const char* text) { return nlohmann::json{{"code", code}, {"error", text}}.dump(); }

ApiResponse Answer(int status, std::string body) {
    ApiResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::optional<std::string> Header(const http::request<http::string_body>& req, std::string_view name) {
    auto it = req.find(name);
    if (it == req.end()) return std::nullopt;
    return std::string(it->value());
}

std::string AddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

}  // namespace

class SessionBase;

class HttpServer::Impl {
public:
    explicit Impl(ServerSettings s)
        : settings(std::move(s)),
          threads(std::max(settings.threads, 1)),
          ioc(threads),
          serverStrand(asio::make_strand(ioc)),
          acceptor(serverStrand),
          sweepTimer(serverStrand),
          acceptRetryTimer(serverStrand) {}

    Engine::Result<int> Open();
    bool Run();
    void Stop();

    void Accept();
    void OnAccept(const ErrorCode& ec, Socket socket);
    void BeginStop();
    void Sweep();
    // The sessions open now. Each one's destructor takes registryMutex, so the copies must be
    // dropped outside it.
    std::vector<std::shared_ptr<SessionBase>> Live();
    // Under registryMutex.
    bool Admits(const std::string& address) const;

    ServerSettings settings;
    const int threads;
    size_t connectionCap = 0;

    // Declared before the I/O context: a session that is destroyed with a handler still queued
    // when the context goes deregisters itself here.
    std::mutex registryMutex;
    std::list<std::weak_ptr<SessionBase>> sessions;
    std::unordered_map<std::string, size_t> perAddress;
    AddressSet proxies;  // held to the total only: every client behind one shares its address

    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::optional<asio::ssl::context> tls;

    asio::io_context ioc;
    Strand serverStrand;  // the acceptor, the timers and the stop
    Acceptor acceptor;
    Timer sweepTimer;
    Timer acceptRetryTimer;

    std::atomic<bool> opened{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopPosted{false};
    bool stopBegun = false;  // serverStrand
    int64_t graceEndMs = 0;  // serverStrand
    int64_t nextReportMs = 0;  // serverStrand
    std::atomic<uint64_t> refusedConnections{0};
    std::atomic<uint64_t> failedAccepts{0};
    std::string lastAcceptError;  // serverStrand
};

// One client connection. Every member is used on its strand only, but for `deadlineMs`, which the
// sweep reads from the server's strand.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    SessionBase(HttpServer::Impl& server, Strand strand, std::string address)
        : server(server), strand(std::move(strand)), address(std::move(address)) {}
    virtual ~SessionBase() {
        std::lock_guard lock(server.registryMutex);
        server.sessions.erase(where);
        if (auto it = server.perAddress.find(address); it != server.perAddress.end() && --it->second == 0)
            server.perAddress.erase(it);
    }
    virtual void Start() = 0;
    virtual void Close() = 0;
    // The server stops: a connection that is not in the middle of a request closes now.
    virtual void OnStop() = 0;
    // The sweep saw the deadline pass; it may have moved since.
    void Expire() {
        int64_t d = deadlineMs.load(std::memory_order_relaxed);
        if (d != 0 && d <= NowMs()) Close();
    }

    HttpServer::Impl& server;
    const Strand strand;
    const std::string address;
    std::list<std::weak_ptr<SessionBase>>::iterator where;
    std::atomic<int64_t> deadlineMs{0};  // steady-clock milliseconds; 0: none

protected:
    void SetDeadline(double seconds) {
        deadlineMs.store(seconds > 0 ? NowMs() + static_cast<int64_t>(seconds * 1000) : 0, std::memory_order_relaxed);
    }
};

namespace {

template <class Stream>
class Session final : public SessionBase {
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

public:
    template <class... StreamArgs>
    Session(HttpServer::Impl& server, Strand strand, std::string address, StreamArgs&&... args)
        : SessionBase(server, std::move(strand), std::move(address)), stream(std::forward<StreamArgs>(args)...) {}

    void Start() override {
        const ServerSettings& s = server.settings;
        SetDeadline(s.headTimeoutSeconds);
        ErrorCode ignored;
        beast::get_lowest_layer(stream).non_blocking(true, ignored);  // for the direct write
        if constexpr (kTls) {
            phase = Phase::Handshake;
            stream.async_handshake(asio::ssl::stream_base::server, OnStrand([self = Self()](const ErrorCode& ec) {
                if (self->phase == Phase::Closed) return;
                if (ec) return self->Close();
                self->NextRequest();
            }));
        } else {
            NextRequest();
        }
    }

    void Close() override {
        if (phase == Phase::Closed) return;
        phase = Phase::Closed;
        SetDeadline(0);
        ErrorCode ignored;
        beast::get_lowest_layer(stream).close(ignored);
    }

    void OnStop() override {
        if (phase == Phase::Idle || phase == Phase::Lingering) Close();
    }

private:
    enum class Phase { Handshake, Idle, Head, Body, Handling, Writing, Lingering, Closed };

    std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    // The socket's completions run on this connection's strand.
    template <class Handler>
    auto OnStrand(Handler&& h) {
        return asio::bind_executor(strand, std::forward<Handler>(h));
    }

    void NextRequest() {
        const ServerSettings& s = server.settings;
        if (server.stopping) return Close();
        parser.emplace();
        parser->header_limit(static_cast<uint32_t>(s.maxHeaderBytes));
        parser->body_limit(s.maxBodyBytes);
        parser->eager(true);
        logMethod = logPath = "-";
        if (buffer.size() == 0) {
            phase = Phase::Idle;
            // A new connection's head deadline runs from the accept (set in Start()).
            if (!firstRequest) SetDeadline(s.idleTimeoutSeconds);
        } else {
            phase = Phase::Head;  // the next pipelined request has begun
            SetDeadline(s.headTimeoutSeconds);
        }
        Parse();
    }

    void Parse() {
        for (;;) {
            if (buffer.size() == 0) return ReadSome();
            beast::error_code ec;
            size_t used = parser->put(buffer.data(), ec);
            buffer.consume(used);
            // The head may end in the same call that finds the body too large.
            if (phase == Phase::Head && parser->is_header_done()) {
                OnHead();
                // A transfer coding other than chunked leaves the body's end unknown; a proxy in
                // front may read it otherwise, so the stream is not trusted past this request.
                if (!parser->chunked() && parser->get().count(http::field::transfer_encoding))
                    return Refuse(http::error::bad_transfer_encoding);
                if ((!ec || ec == http::error::need_more) && !parser->is_done() && ExpectsContinue())
                    return WriteContinue();
            }
            if (ec == http::error::need_more) return ReadSome();
            if (ec) return Refuse(ec);
            if (parser->is_done()) return Dispatch();
            if (used == 0) return ReadSome();
        }
    }

    void ReadSome() {
        size_t room = std::min(std::max<size_t>(512, buffer.capacity() - buffer.size()), buffer.max_size() - buffer.size());
        if (room == 0) return Refuse(http::error::buffer_overflow);
        stream.async_read_some(buffer.prepare(room),
                               OnStrand([self = Self()](const ErrorCode& ec, size_t n) { self->OnRead(ec, n); }));
    }

    void OnRead(const ErrorCode& ec, size_t n) {
        if (phase == Phase::Closed) return;
        // The client went away (a request it left unfinished gets no answer), or the deadline or
        // the stop closed the socket.
        if (ec) return Close();
        buffer.commit(n);
        if (phase == Phase::Idle) {
            phase = Phase::Head;
            if (!firstRequest) SetDeadline(server.settings.headTimeoutSeconds);
        }
        Parse();
    }

    void OnHead() {
        phase = Phase::Body;
        started = std::chrono::steady_clock::now();
        NoteTarget();
        if (!parser->is_done()) SetDeadline(server.settings.bodyTimeoutSeconds);
    }

    // The request line is in (the parser has it once the line is parsed, before the fields).
    void NoteTarget() {
        const auto& req = parser->get();
        std::string_view target = req.target();
        size_t question = target.find('?');
        path = Decode(target.substr(0, question), false);
        query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
        logMethod = ForLog(req.method_string());
        logPath = ForLog(path);
    }

    bool ExpectsContinue() const {
        const auto& req = parser->get();
        auto expect = req.find(http::field::expect);
        return expect != req.end() && beast::iequals(expect->value(), "100-continue");
    }

    // The client waits for this before it sends the body.
    void WriteContinue() {
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream, asio::buffer(kContinue), OnStrand([self = Self()](const ErrorCode& ec, size_t) {
            if (self->phase == Phase::Closed) return;
            if (ec) return self->Close();
            self->Parse();
        }));
    }

    void Dispatch() {
        const ServerSettings& s = server.settings;
        phase = Phase::Handling;
        SetDeadline(0);  // the database's own deadlines bound this
        auto& req = parser->get();
        keepAlive = req.keep_alive();
        version = req.version();
        isHead = req.method() == http::verb::head;
        const std::string& base = s.basePath;
        if (path.compare(0, base.size(), base) != 0 || (path.size() > base.size() && path[base.size()] != '/'))
            return Respond(Answer(404, ErrorBody(-1, "unknown route")));
        ApiRequest r;
        r.method = std::string(req.method_string());
        r.path = path.substr(base.size());
        ParseQuery(query, r.query);
        r.appId = Header(req, "X-Parse-Application-Id");
        r.restKey = Header(req, "X-Parse-REST-API-Key");
        r.sessionToken = Header(req, "X-Parse-Session-Token");
        r.body = std::move(req.body());
        r.clientAddress = address;
        for (auto range = req.equal_range("X-Forwarded-For"); range.first != range.second; ++range.first)
            r.forwardedFor = (r.forwardedFor ? *r.forwardedFor + "," : "") + std::string(range.first->value());
        ApiResponse out;
        try {
            out = server.api->Handle(r);
        } catch (const std::exception&) {
            out = Answer(500, ErrorBody(1, "internal server error"));
        }
        Respond(std::move(out));
    }

    // `close`: the connection closes after this answer whatever the request asked.
    void Respond(ApiResponse out, bool close = false) {
        if (phase == Phase::Closed) return;
        response = {};
        response.version(version);
        response.result(static_cast<unsigned>(out.status));
        response.set(http::field::content_type, "application/json");
        if (!out.location.empty()) response.set(http::field::location, server.settings.basePath + out.location);
        for (const auto& [name, value] : out.headers) response.set(name, value);
        if (isHead) {
            response.content_length(out.body.size());
        } else {
            response.body() = std::move(out.body);
            response.prepare_payload();
        }
        bool keep = keepAlive && !close && !server.stopping;
        response.keep_alive(keep);
        phase = Phase::Writing;
        if constexpr (!kTls) {
            // Most answers fit in the socket's send buffer: written from here, they need no
            // completion scheduled (nor a thread woken for it) before the next request is read.
            wire.clear();
            http::serializer<false, http::string_body> serializer{response};
            beast::error_code ec;
            while (!ec && !serializer.is_done()) {
                serializer.next(ec, [&](beast::error_code&, const auto& buffers) {
                    for (auto b : beast::buffers_range_ref(buffers)) wire.append(static_cast<const char*>(b.data()), b.size());
                    serializer.consume(beast::buffer_bytes(buffers));
                });
            }
            ErrorCode written;
            size_t n = stream.write_some(asio::buffer(wire), written);
            if (written != asio::error::would_block && (written || n == wire.size())) return OnWritten(written, keep, true);
            if (written) n = 0;
            SetDeadline(server.settings.writeTimeoutSeconds);
            asio::async_write(stream, asio::buffer(wire.data() + n, wire.size() - n),
                              OnStrand([self = Self(), keep](const ErrorCode& ec, size_t) { self->OnWritten(ec, keep); }));
        } else {
            SetDeadline(server.settings.writeTimeoutSeconds);
            http::async_write(stream, response,
                              OnStrand([self = Self(), keep](const ErrorCode& ec, size_t) { self->OnWritten(ec, keep); }));
        }
    }

    // `inRespond`: called from Respond(), whose callers are still on the stack.
    void OnWritten(const ErrorCode& ec, bool keep, bool inRespond = false) {
        if (server.settings.logRequests) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            std::fprintf(stderr, "%s %s %u %.1fms\n", logMethod.c_str(), logPath.c_str(), response.result_int(), ms);
        }
        if (phase == Phase::Closed) return;
        if (ec) return Close();
        if (!keep) return Linger();
        firstRequest = false;
        // A pipelined request already buffered would be answered inside this call, and the next
        // inside that one: the stack would grow with the pipeline.
        if (inRespond && buffer.size() > 0)
            return asio::post(strand, [self = Self()] { self->NextRequest(); });
        NextRequest();
    }

    // A request that cannot be read to its end: answered, and the connection closed.
    void Refuse(const beast::error_code& ec) {
        if (phase != Phase::Body) {
            started = std::chrono::steady_clock::now();
            if (!parser->get().method_string().empty()) NoteTarget();
        }
        int status = 400;
        std::string body = ErrorBody(-1, "bad request");
        if (ec == http::error::body_limit) {
            status = 413;
            body = ErrorBody(116, "request body too large");
        } else if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            status = 431;
            body = ErrorBody(-1, "request header fields too large");
        }
        isHead = false;
        Respond(Answer(status, std::move(body)), true);
    }

    // After a response with "Connection: close": the client reads it and closes its side, and
    // whatever it still sends is read and dropped, for kLingerSeconds at most.
    void Linger() {
        if constexpr (kTls) {
            return Close();
        } else {
            phase = Phase::Lingering;
            SetDeadline(kLingerSeconds);
            ErrorCode ignored;
            stream.shutdown(tcp::socket::shutdown_send, ignored);
            buffer.clear();
            lingered = 0;
            Discard();
        }
    }

    void Discard() {
        stream.async_read_some(buffer.prepare(4096), OnStrand([self = Self()](const ErrorCode& ec, size_t n) {
            self->lingered += n;
            if (ec || self->phase == Phase::Closed || self->lingered > kLingerBytes) return self->Close();
            self->Discard();
        }));
    }

    Stream stream;
    beast::flat_buffer buffer{kBufferBytes};
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
    Phase phase = Phase::Idle;
    bool firstRequest = true;
    size_t lingered = 0;  // bytes dropped after the last answer
    // Of the current request.
    std::string path;  // decoded, without the query
    std::string_view query;  // into the parser's target
    bool keepAlive = false;
    unsigned version = 11;
    bool isHead = false;
    std::chrono::steady_clock::time_point started{};
    std::string logMethod;
    std::string logPath;
    std::string wire;  // the answer as written
};

}  // namespace

Engine::Result<int> HttpServer::Impl::Open() {
    if (settings.appId.empty() || settings.restKey.empty())
        return Engine::Fail("an application id and a REST key are required");
    if (settings.tlsCertFile.empty() != settings.tlsKeyFile.empty())
        return Engine::Fail("TLS needs both a certificate and a key");
    if (!Secrets::Init()) return Engine::Fail("libsodium failed to start");
    auto opened_ = OpenStore(StoreOptions{settings.database, settings.databaseConnections, settings.threads,
                                          settings.databaseTimeoutMs});
    if (!opened_.ok()) return Engine::Fail(opened_.error());
    store = std::move(opened_.value());
    api = std::make_unique<Api>(settings, *store);

    if (!settings.tlsCertFile.empty()) {
        tls.emplace(asio::ssl::context::tls_server);
        ErrorCode ec;
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1,
                         ec);
        if (!ec) tls->use_certificate_chain_file(settings.tlsCertFile, ec);
        if (!ec) tls->use_private_key_file(settings.tlsKeyFile, asio::ssl::context::pem, ec);
        if (ec) return Engine::Fail("cannot load the TLS certificate or key");
    }

    for (const std::string& proxy : settings.trustedProxies) proxies.Add(proxy);

    const std::string where = settings.host + ":" + std::to_string(settings.port);
    ErrorCode ec;
    tcp::resolver resolver(ioc);
    auto endpoints = resolver.resolve(settings.host, std::to_string(settings.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) return Engine::Fail("cannot bind " + where + ": unknown host");
    for (const auto& entry : endpoints) {
        ec = {};
        if (acceptor.is_open()) acceptor.close();
        acceptor.open(entry.endpoint().protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(entry.endpoint(), ec);
        if (!ec) acceptor.listen(std::max(settings.listenBacklog, 1), ec);
        if (!ec) break;
    }
    if (ec) return Engine::Fail("cannot bind " + where + ": " + ec.message());
    int port = acceptor.local_endpoint().port();
    settings.port = port;

    connectionCap = settings.maxConnections;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        size_t room = files.rlim_cur > kReservedFiles * 2 ? files.rlim_cur - kReservedFiles : files.rlim_cur / 2;
        connectionCap = std::min(connectionCap, room);
    }
    opened = true;
    return port;
}

std::vector<std::shared_ptr<SessionBase>> HttpServer::Impl::Live() {
    std::vector<std::shared_ptr<SessionBase>> live;
    std::lock_guard lock(registryMutex);
    live.reserve(sessions.size());
    for (const auto& weak : sessions)
        if (auto s = weak.lock()) live.push_back(std::move(s));
    return live;
}

bool HttpServer::Impl::Admits(const std::string& address) const {
    if (sessions.size() >= connectionCap) return false;
    auto it = perAddress.find(address);
    return it == perAddress.end() || it->second < settings.maxConnectionsPerAddress || proxies.Contains(address);
}

void HttpServer::Impl::Accept() {
    if (!acceptor.is_open()) return;
    acceptor.async_accept(ioc.get_executor(), [this](const ErrorCode& ec, Socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void HttpServer::Impl::OnAccept(const ErrorCode& ec, Socket socket) {
    if (stopping || ec == asio::error::operation_aborted) return;
    if (ec) {
        // Out of files or memory: the pending connection stays in the backlog; try again shortly
        // rather than spin on the same failure.
        failedAccepts++;
        lastAcceptError = ec.message();
        acceptRetryTimer.expires_after(std::chrono::milliseconds(50));
        acceptRetryTimer.async_wait([this](const ErrorCode& e) {
            if (!e) Accept();
        });
        return;
    }
    ErrorCode ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto peer = socket.remote_endpoint(ignored);
    std::string address = ignored ? std::string() : AddressText(peer.address());
    std::shared_ptr<SessionBase> session;
    {
        std::lock_guard lock(registryMutex);
        if (Admits(address)) {
            Strand strand = asio::make_strand(ioc);
            if (tls)
                session = std::make_shared<Session<TlsStream>>(*this, strand, address, std::move(socket), *tls);
            else
                session = std::make_shared<Session<Socket>>(*this, strand, address, std::move(socket));
            session->where = sessions.insert(sessions.end(), session);
            perAddress[address]++;
        }
    }
    if (session) {
        asio::post(session->strand, [session] { session->Start(); });
    } else {
        refusedConnections++;
        if (!tls) {
            static const std::string kBusy = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                             "Content-Length: 42\r\nConnection: close\r\n\r\n"
                                             R"({"code":-1,"error":"too many connections"})";
            // A fresh socket's send buffer is empty: this write does not block.
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(kBusy), ignored);
            socket.shutdown(tcp::socket::shutdown_send, ignored);
        }
        socket.close(ignored);
    }
    Accept();
}

// Once a second (ten times a second under short time-outs, every 10 ms while stopping): closes
// the connections whose deadline passed, and at the end of the stop's grace every connection.
void HttpServer::Impl::Sweep() {
    int64_t now = NowMs();
    bool closeAll = stopBegun && now >= graceEndMs;
    std::vector<std::shared_ptr<SessionBase>> live = Live();
    for (auto& s : live) {
        int64_t d = s->deadlineMs.load(std::memory_order_relaxed);
        if (closeAll || (d != 0 && d <= now))
            asio::post(s->strand, [s, closeAll] { closeAll ? s->Close() : s->Expire(); });
    }
    bool none = live.empty();
    live.clear();  // may end a session, which deregisters under the lock

    if (now >= nextReportMs) {
        if (uint64_t n = refusedConnections.exchange(0))
            std::fprintf(stderr, "velbrook-server: %llu connections refused over the connection limits\n",
                         static_cast<unsigned long long>(n));
        if (uint64_t n = failedAccepts.exchange(0))
            std::fprintf(stderr, "velbrook-server: accepting a connection failed %llu times (%s)\n",
                         static_cast<unsigned long long>(n), lastAcceptError.c_str());
        nextReportMs = now + kReportPeriodMs;
    }
    if (stopBegun && none) return;  // nothing left: Run() returns once the threads are idle
    double shortest = std::min({settings.headTimeoutSeconds, settings.bodyTimeoutSeconds, settings.idleTimeoutSeconds,
                                settings.writeTimeoutSeconds});
    auto period = std::chrono::milliseconds(stopBegun ? 10 : std::clamp<int64_t>(static_cast<int64_t>(shortest * 250), 50, 1000));
    sweepTimer.expires_after(period);
    sweepTimer.async_wait([this](const ErrorCode&) { Sweep(); });
}

void HttpServer::Impl::BeginStop() {
    if (stopBegun) return;
    stopping = true;
    stopBegun = true;
    graceEndMs = NowMs() + static_cast<int64_t>(settings.stopGraceSeconds * 1000);
    ErrorCode ignored;
    acceptor.close(ignored);
    acceptRetryTimer.cancel();
    for (auto& s : Live()) asio::post(s->strand, [s] { s->OnStop(); });
    sweepTimer.cancel();  // the sweep runs at once and then at the stop's pace
}

bool HttpServer::Impl::Run() {
    if (!opened) return false;
    asio::post(serverStrand, [this] {
        if (stopping) BeginStop();
        else Accept();
        Sweep();
    });
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i) others.emplace_back([this] { ioc.run(); });
    ioc.run();
    for (auto& t : others) t.join();
    return true;
}

void HttpServer::Impl::Stop() {
    stopping = true;
    if (!opened || stopPosted.exchange(true)) return;
    asio::post(serverStrand, [this] { BeginStop(); });
}

HttpServer::HttpServer(ServerSettings settings) : impl(std::make_unique<Impl>(std::move(settings))) {}

HttpServer::~HttpServer() = default;

Engine::Result<int> HttpServer::Open() { return impl->Open(); }

bool HttpServer::Run() { return impl->Run(); }

void HttpServer::Stop() { impl->Stop(); }

const ServerSettings& HttpServer::Settings() const { return impl->settings; }

size_t HttpServer::ConnectionLimit() const { return impl->connectionCap; }

}  // namespace VelbrookServer
