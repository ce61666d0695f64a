#include "tests/server/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace VelbrookTest {
namespace {

// The cast matters: tolower is undefined for negative values, which a plain char may hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& from) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    int one = 1;
    // Without this, small pieces sent one after another could be held back and merged by the
    // kernel.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval sendLimit{5, 0};  // a server that stops reading must not hang the test
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (!from.empty()) {
        inet_pton(AF_INET, from.c_str(), &addr.sin_addr);
        // The port is still 0 here, so the kernel picks a free one.
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            fd = -1;
            return;
        }
    }
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd >= 0) close(fd);
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty() && fd >= 0) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE would end the test process.
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return fd >= 0;
}

// True means only that the end has not been seen: a time-out with no data returns true as well.
// Callers keep their own deadline.
bool RawConnection::Receive(std::chrono::milliseconds timeout) {
    if (fd < 0 || ended) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[16384];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        received.append(buffer, static_cast<size_t>(n));
        return true;
    }
    ended = true;  // end of stream, or a reset
    return false;
}

// Looks at the buffer before the clock, so a response already received is returned even with a
// time-out of 0. An incomplete one stays buffered when this gives up.
std::optional<RawResponse> RawConnection::Read(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        size_t end = received.find("\r\n\r\n");
        if (end != std::string::npos) {
            RawResponse r;
            r.head = received.substr(0, end + 2);
            // In "HTTP/1.1 200 OK" the status starts at offset 9; the min keeps a shorter head
            // from being read past its end.
            r.status = std::atoi(r.head.c_str() + std::min<size_t>(9, r.head.size()));
            size_t length = 0;
            std::string lower = Lower(r.head);
            if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
                length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
            if (r.status == 100) {  // an interim answer: the real one follows
                received.erase(0, end + 4);
                continue;
            }
            // With the blank line at 100 and a Content-Length of 5, 109 bytes are needed: 100, the
            // 4 of the separator and the body. Without the field the body counts as empty.
            if (received.size() >= end + 4 + length) {
                r.body = received.substr(end + 4, length);
                received.erase(0, end + 4 + length);
                return r;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms || !Receive(left)) return std::nullopt;
    }
}

// Throws away whatever arrives while waiting, so responses that matter have to be taken with Read
// first.
bool RawConnection::ClosedWithin(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!ended) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        Receive(left);
        received.clear();
    }
    return true;
}

// Each of `extraFields` has to end in CRLF itself, as the blank line follows directly. An empty
// body sends no Content-Length, which leaves a test free to state its own there.
std::string RawRequest(const std::string& method, const std::string& path, const std::string& body,
                       const std::string& sessionToken, const std::string& extraFields) {
    std::string r = method + " /parse" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "X-Parse-Application-Id: test-app\r\nX-Parse-REST-API-Key: test-key\r\n";
    if (!sessionToken.empty()) r += "X-Parse-Session-Token: " + sessionToken + "\r\n";
    if (!body.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return r + extraFields + "\r\n" + body;
}

// Raises the soft limit to the hard one, which needs no privileges, and reads it back so that the
// result is the limit in force even if raising failed. 0 means it could not be read.
size_t RaiseFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    return files.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(files.rlim_cur);
}

}  // namespace VelbrookTest
