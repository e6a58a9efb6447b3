// Small helpers shared by the request tests: canned answers, the parts of a
// request as it arrived, and sockets that fail in a chosen way.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace fetchtest {

// A complete answer that ends the connection.
inline std::string Reply(const std::string& body, const std::string& extraHeaders = "",
                         const std::string& status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A raw request split into its request line, header lines and body.
struct SentRequest {
    std::string requestLine;
    std::vector<std::string> headerLines;
    std::string body;

    // The value of the first header `name` (any letter case), spaces before
    // it left out; empty when there is none.
    std::string header(const std::string& name) const
    {
        for (const std::string& line : headerLines)
            if (Named(line, name)) {
                const size_t value = line.find_first_not_of(' ', name.size() + 1);
                return value == std::string::npos ? std::string() : line.substr(value);
            }
        return {};
    }
    bool hasHeader(const std::string& name) const
    {
        for (const std::string& line : headerLines)
            if (Named(line, name))
                return true;
        return false;
    }
    static bool Named(const std::string& line, const std::string& name)
    {
        return line.size() > name.size() && line[name.size()] == ':' &&
               ::strncasecmp(line.c_str(), name.c_str(), name.size()) == 0;
    }
};

inline SentRequest Parse(const std::string& raw)
{
    SentRequest sent;
    size_t headEnd = raw.find("\r\n\r\n");
    std::vector<std::string> lines = Lines(raw.substr(0, headEnd));
    if (!lines.empty()) {
        sent.requestLine = lines.front();
        sent.headerLines.assign(lines.begin() + 1, lines.end());
    }
    if (headEnd != std::string::npos)
        sent.body = raw.substr(headEnd + 4);
    return sent;
}

// A port on 127.0.0.1 where nothing listens.
inline int ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A listening socket on 127.0.0.1 whose accept queue is full and never
// served: further connection attempts get no answer at all, so connecting
// times out.
class FullListener {
public:
    FullListener()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        ::listen(listenFd_, 0);
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address_), &length);
        for (int i = 0; i < 4; ++i)
            fillers_.push_back(startConnect());
    }
    ~FullListener()
    {
        for (int fd : fillers_)
            ::close(fd);
        ::close(listenFd_);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    int port() const { return ntohs(address_.sin_port); }
    std::string host() const { return "127.0.0.1:" + std::to_string(port()); }

    // True when one more attempt is left waiting (the system drops its SYN);
    // some systems answer beyond the backlog, and the case cannot be staged.
    bool silent() const
    {
        int probe = startConnect();
        pollfd entry{probe, POLLOUT, 0};
        const bool waiting = ::poll(&entry, 1, 300) == 0;
        ::close(probe);
        return waiting;
    }

private:
    int startConnect() const
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd >= 0)
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
        return fd;
    }

    int listenFd_ = -1;
    sockaddr_in address_{};
    std::vector<int> fillers_;
};

// A listening socket on 127.0.0.1 that never accepts: connections complete
// in the system, which takes in what fits its buffers and then nothing more,
// so a large request stalls while it is being sent.
class NeverReadingListener {
public:
    NeverReadingListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~NeverReadingListener() { ::close(fd_); }
    NeverReadingListener(const NeverReadingListener&) = delete;
    NeverReadingListener& operator=(const NeverReadingListener&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace fetchtest
