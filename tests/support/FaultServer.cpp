/*
 * Serves scripted HTTP answers and faults on loopback. The constructor binds a listening socket
 * and a second socket that is bound but never listening, then starts an acceptor thread that polls
 * the listener together with the read end of a stop pipe and starts one thread per accepted
 * connection. Each connection thread wraps its socket in a Link, reads requests one after another,
 * records each target under the mutex, wakes waiters, then looks up the behaviour by path and acts
 * on it. One byte written to the stop pipe ends every poll, so the destructor can join the
 * acceptor and then each connection thread.
 */
#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace {

// A head longer than this without its blank line ends the connection; head and body together are
// bounded by kMaxHead + kMaxBody.
constexpr size_t kMaxHead = 64 * 1024;
// ContentLength caps a parsed value at kMaxBody + 1, so a long digit string cannot overflow
// size_t.
constexpr size_t kMaxBody = 16 * 1024 * 1024;

// A socket bound to a free loopback port; listening when `listen` is set.
int BoundSocket(bool listening, int* port)
{
    // SOCK_CLOEXEC keeps the socket out of any child process a test starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Port left at zero, so bind picks a free port and getsockname then reads which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A socket that is bound but not listening keeps its port taken, while connecting to it is
    // refused.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 64) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Any other status gets the word "Status"; clients go by the number, not the phrase.
const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The connection's side of the server's stop signal.
class Link {
public:
    using Clock = std::chrono::steady_clock;

    // Holds a reference to the server's atomic, so the server must outlive each Link; its
    // destructor joins all connection threads first.
    Link(int fd, int stopFd, std::atomic<Clock::rep>& lastSent) : fd_(fd), stopFd_(stopFd), lastSent_(lastSent) {}

    // Waits for `events` on the connection; false once the server stops, the
    // client goes away, or `timeout` passes (-1: no time-out).
    bool wait(short events, int timeoutMs = -1) const
    {
        for (;;) {
            // Nothing ever reads the stop pipe, so once written it stays readable and every later
            // wait fails at once.
            pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd_, events, 0}};
            const int n = ::poll(fds, 2, timeoutMs);
            if (n < 0 && errno == EINTR)
                continue;
            // n == 0 is the time-out.
            if (n <= 0 || fds[0].revents)
                return false;
            if (fds[1].revents & (POLLERR | POLLNVAL))
                return false;
            // POLLHUP counts as ready, so the following recv sees the close and the caller ends.
            return (fds[1].revents & (events | POLLHUP)) != 0;
        }
    }

    // Sends everything; false when the client or the server went away first.
    bool send(const std::string& data) const
    {
        size_t sent = 0;
        while (sent < data.size()) {
            if (!wait(POLLOUT))
                return false;
            // Taken before the bytes go out, so that no client can have them
            // earlier than this time says.
            lastSent_.store(Clock::now().time_since_epoch().count());
            // MSG_NOSIGNAL turns a closed client into an error instead of SIGPIPE; MSG_DONTWAIT
            // makes a full buffer return EAGAIN and loop back to wait, where a stop can end it.
            const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Holds the connection until the client closes it or the server stops,
    // throwing away whatever the client sends.
    void hold() const
    {
        char buffer[4096];
        while (wait(POLLIN)) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            // n == 0 is the client's orderly close.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return;
        }
    }

    // Pauses for `ms` milliseconds; false when the server stopped meanwhile.
    bool pause(int ms) const
    {
        // Polls only the stop pipe: 0 means the time passed, 1 means the server stopped.
        pollfd stop{stopFd_, POLLIN, 0};
        return ::poll(&stop, 1, ms) == 0;
    }

    // The next request's head and body from `pending` and the socket; false
    // when the client closed, sent too much or the server stopped.
    bool readRequest(std::string& pending, std::string& head) const
    {
        char buffer[16384];
        for (;;) {
            // pending may already hold the start of the next pipelined request, left by the last
            // erase.
            const size_t end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                head = pending.substr(0, end + 4);
                // For example a 120-byte head with "Content-Length: 30" gives total 150; the body
                // is consumed and dropped along with the head.
                const size_t total = end + 4 + ContentLength(head);
                while (pending.size() < total) {
                    // A total above the limit ends the connection before any body byte is read;
                    // otherwise receiving goes on until the whole body is pending.
                    if (total > kMaxHead + kMaxBody || !receive(pending, buffer, sizeof buffer))
                        return false;
                }
                // Bytes beyond total stay for the next call.
                pending.erase(0, total);
                return true;
            }
            // No blank line yet: give up once more than kMaxHead bytes have gathered.
            if (pending.size() > kMaxHead || !receive(pending, buffer, sizeof buffer))
                return false;
        }
    }

private:
    bool receive(std::string& pending, char* buffer, size_t size) const
    {
        for (;;) {
            if (!wait(POLLIN))
                return false;
            const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return false;
            pending.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }

    static size_t ContentLength(const std::string& head)
    {
        // A lower-case copy lets the header name match in any case.
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The leading newline anchors the name at a line start, so "X-Content-Length:" does not
        // match.
        const std::string key = "\ncontent-length:";
        size_t at = lower.find(key);
        if (at == std::string::npos)
            return 0;
        // Skips spaces only.
        for (at += key.size(); at < lower.size() && lower[at] == ' '; ++at) {
        }
        size_t value = 0;
        for (; at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])); ++at)
            value = std::min(value * 10 + static_cast<size_t>(lower[at] - '0'), kMaxBody + 1);
        return value;
    }

    int fd_;
    int stopFd_;
    std::atomic<Clock::rep>& lastSent_;
};

std::string Head(const FaultServer::Behaviour& b, bool withLength)
{
    // extraHeaders goes in unchanged, so each of its lines must end in CRLF.
    std::string head = "HTTP/1.1 " + std::to_string(b.status) + " " + Reason(b.status) + "\r\n";
    head += "Content-Type: " + b.contentType + "\r\n";
    head += b.extraHeaders;
    // Without a length, Endless says Connection: close, so the body runs until the connection
    // ends.
    if (withLength)
        head += "Content-Length: " + std::to_string(b.body.size()) + "\r\n";
    else
        head += "Connection: close\r\n";
    return head + "\r\n";
}

// The request target: what stands between the method and the version.
std::string TargetOf(const std::string& head)
{
    // For "GET /a?b=1 HTTP/1.1", start is 3, end is 10 and the target is "/a?b=1".
    const size_t start = head.find(' ');
    if (start == std::string::npos)
        return {};
    const size_t end = head.find(' ', start + 1);
    const size_t lineEnd = head.find("\r\n");
    // With no second space on the first line, the rest of that line is the target.
    if (end == std::string::npos || end > lineEnd)
        return head.substr(start + 1, lineEnd - start - 1);
    return head.substr(start + 1, end - start - 1);
}

void Reset(int fd)
{
    // Lingering on with zero time makes the later close send a TCP reset instead of an orderly
    // close; that close happens in the connection thread after serve returns.
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

}  // namespace

FaultServer::Behaviour FaultServer::Answer(std::string body, std::string contentType, int status)
{
    Behaviour b;
    b.body = std::move(body);
    b.contentType = std::move(contentType);
    b.status = status;
    return b;
}

FaultServer::Behaviour FaultServer::Of(Fault fault, std::string body)
{
    Behaviour b;
    b.fault = fault;
    b.body = std::move(body);
    return b;
}

FaultServer::Behaviour FaultServer::CutAt(Fault fault, std::string body, size_t cutAt)
{
    Behaviour b = Of(fault, std::move(body));
    // Clamped, so serve sends at most the whole body.
    b.cutAt = std::min(cutAt, b.body.size());
    return b;
}

FaultServer::Behaviour FaultServer::Trickle(std::string body, std::chrono::milliseconds interval)
{
    Behaviour b = Of(Fault::Trickle, std::move(body));
    b.interval = interval;
    return b;
}

FaultServer::Behaviour FaultServer::HugeHead(size_t headBytes, std::string body)
{
    Behaviour b = Of(Fault::HugeHead, std::move(body));
    b.headBytes = headBytes;
    return b;
}

FaultServer::Behaviour FaultServer::StallAfter(Behaviour behaviour, size_t bytes)
{
    behaviour.stallAfter = bytes;
    return behaviour;
}

FaultServer::FaultServer()
{
    listenFd_ = BoundSocket(true, &port_);
    refusedFd_ = BoundSocket(false, &refusedPort_);
    // On any failure, the sockets already opened are closed before the throw.
    if (listenFd_ < 0 || refusedFd_ < 0 || ::pipe2(stopFds_, O_CLOEXEC) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        if (refusedFd_ >= 0)
            ::close(refusedFd_);
        throw std::runtime_error("FaultServer: cannot listen on 127.0.0.1");
    }
    // Started last, once every descriptor is valid.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer()
{
    // One byte wakes the acceptor and every connection's poll at once; (void)! discards the result
    // of write.
    const char stop = 'x';
    (void)!::write(stopFds_[1], &stop, 1);
    // The acceptor is the only thread that adds to connections_, so once it has ended, the list
    // can be walked without the lock.
    acceptor_.join();
    // The acceptor has ended, so the list no longer grows.
    for (std::thread& connection : connections_)
        connection.join();
    ::close(listenFd_);
    ::close(refusedFd_);
    ::close(stopFds_[0]);
    ::close(stopFds_[1]);
}

void FaultServer::on(const std::string& path, Behaviour behaviour)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Under the mutex because connection threads read behaviours_ at the same time.
    behaviours_[path] = std::move(behaviour);
}

std::string FaultServer::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}
std::string FaultServer::url(const std::string& path) const
{
    return "http://" + host() + path;
}
std::string FaultServer::refusedHost() const
{
    return "127.0.0.1:" + std::to_string(refusedPort_);
}
std::string FaultServer::refusedUrl(const std::string& path) const
{
    return "http://" + refusedHost() + path;
}

std::vector<std::string> FaultServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool FaultServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked at once and after each notify from serve, so requests already read
    // count straight away.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::chrono::steady_clock::time_point FaultServer::lastSent() const
{
    // The stored count turns back into a time point; 0 gives the clock's epoch.
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastSent_.load()));
}

FaultServer::Behaviour FaultServer::behaviourFor(const std::string& target) const
{
    // "/a?b=1" looks up "/a".
    const std::string path = target.substr(0, target.find('?'));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = behaviours_.find(path);
    // Returned as a copy, so the connection acts on it without the lock and a later on() leaves it
    // as it was.
    if (it != behaviours_.end())
        return it->second;
    return Answer("not found", "text/plain", 404);
}

void FaultServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{stopFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        // A failed accept is skipped and the loop waits again.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // A std::list never moves its threads as more are added. Each thread closes its own socket
        // after serve returns, by whatever path, so Hangup and the reset in ResetMidBody take
        // effect at this close.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void FaultServer::serve(int fd)
{
    const Link link(fd, stopFds_[0], lastSent_);
    std::string pending;
    std::string head;
    // Behaviours that continue serve further requests on the same connection; the others return
    // and the connection closes.
    while (link.readRequest(pending, head)) {
        const std::string target = TargetOf(head);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before acting, so waitForRequests also sees requests answered by NoAnswer
            // or Hangup.
            requests_.push_back(target);
        }
        changed_.notify_all();
        Behaviour b = behaviourFor(target);
        switch (b.fault) {
        case Fault::Answer: {
            const std::string answer = Head(b, true) + b.body;
            // With stallAfter at npos the whole answer goes; with 10 only the first 10 bytes of
            // the head.
            if (!link.send(answer.substr(0, b.stallAfter)))
                return;
            if (b.stallAfter < answer.size()) {
                link.hold();
                return;
            }
            continue;
        }
        case Fault::RedirectLoop:
            // Changes only this request's copy. Location echoes the full target, query included,
            // so following it reaches the same path again.
            b.status = 302;
            b.extraHeaders += "Location: " + target + "\r\n";
            b.body.clear();
            if (!link.send(Head(b, true)))
                return;
            continue;
        case Fault::NoAnswer: link.hold(); return;
        case Fault::Hangup: return;
        case Fault::ResetMidBody:
        case Fault::CloseMidBody:
            // The head announces the full body length but only cutAt body bytes follow; the reset
            // is armed only when those bytes went out.
            if (link.send(Head(b, true) + b.body.substr(0, b.cutAt)) && b.fault == Fault::ResetMidBody)
                Reset(fd);
            return;
        case Fault::StallAfterHead:
            if (link.send(Head(b, true)))
                link.hold();
            return;
        case Fault::Trickle: {
            const std::string answer = Head(b, true) + b.body;
            // For a 2-byte body behind an 80-byte head, with no stall, all 82 bytes go, with 81
            // pauses between them.
            const size_t sent = std::min(answer.size(), b.stallAfter);
            for (size_t i = 0; i < sent; ++i) {
                // No pause before the first byte; a stop during a pause ends the connection.
                if (i > 0 && !link.pause(static_cast<int>(b.interval.count())))
                    return;
                if (!link.send(answer.substr(i, 1)))
                    return;
            }
            if (sent < answer.size()) {
                link.hold();
                return;
            }
            continue;
        }
        case Fault::Endless: {
            if (!link.send(Head(b, false) + b.body))
                return;
            // 16 KiB chunks until the client stops reading or closes, or the server stops.
            const std::string filler(16384, 'x');
            while (link.send(filler)) {
            }
            return;
        }
        case Fault::HugeHead: {
            std::string lines;
            lines.reserve(b.headBytes + 100);
            // Each line is about 94 bytes, so the lines reach at least headBytes and overshoot by
            // less than one line.
            for (int n = 0; lines.size() < b.headBytes; ++n)
                lines += "X-Filler-" + std::to_string(n) + ": " + std::string(80, 'a') + "\r\n";
            b.extraHeaders += lines;
            if (!link.send(Head(b, true) + b.body))
                return;
            continue;
        }
        }
    }
}
