#pragma once
// HTTP/1.1 by hand over a socket, for what a ready-made client never sends: pipelined requests,
// bodies framed by hand, a head one byte at a time, control characters in the head.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace VelbrookTest {

using namespace std::chrono_literals;

struct RawResponse {
    int status = 0;
    std::string head;  // status line and fields
    std::string body;
};

class RawConnection {
public:
    // To 127.0.0.1:port, from the loopback address `from` (any of 127.0.0.0/8; empty: the
    // kernel's choice).
    explicit RawConnection(int port, const std::string& from = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd >= 0; }
    // False once the server has closed or reset the connection.
    bool Send(std::string_view bytes);
    // The next response (by its Content-Length); nothing when the connection ends first or
    // nothing complete comes within `timeout`.
    std::optional<RawResponse> Read(std::chrono::milliseconds timeout = 5000ms);
    // Whether the server closes the connection within `timeout` (what it sends first is dropped).
    bool ClosedWithin(std::chrono::milliseconds timeout);

private:
    // Reads what is there within `timeout`; false when the connection has ended.
    bool Receive(std::chrono::milliseconds timeout);

    int fd = -1;
    bool ended = false;
    std::string received;
};

// A request as the tests' client would send it, with the test credentials.
std::string RawRequest(const std::string& method, const std::string& path, const std::string& body = "",
                       const std::string& sessionToken = "", const std::string& extraFields = "");

// Raises this process's open-file soft limit to the hard one; returns the soft limit now.
size_t RaiseFileLimit();

}  // namespace VelbrookTest
