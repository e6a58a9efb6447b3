/*
 * Serves canned byte replies over raw TCP on a loopback port, with all socket work on one thread.
 * The constructor binds, listens and makes a wake pipe before starting run(). run() polls the
 * pipe, the listener and every open connection, and a byte written to the pipe ends it. Each
 * accepted connection gets a slot in received_ for all its raw bytes, while serve() cuts its
 * pending bytes into complete requests, records them and replies. The shared vectors are guarded
 * by mutex_, and changed_ wakes waitForRequests after each change.
 */
#include "support/RawSocketServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <list>
#include <stdexcept>

// Owned by run()'s list; index stays valid because received_ only grows.
struct RawSocketServer::Connection {
    int fd = -1;
    size_t index = 0;     // into received_
    std::string pending;  // bytes not yet taken as a request
    bool ended = false;   // our side is shut; wait for the client to close
};

namespace {

// Body length announced in a request head (0 when none).
size_t ContentLength(const std::string& head)
{
    // Matching on a lowercased copy finds the header in any case. Requiring a leading newline
    // means only a header at a line start counts. Spaces are skipped, then digits are read up to
    // the first non-digit; e.g. "Content-Length:  42\r\n" gives 42, and no header or no digits
    // give 0.
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string key = "\ncontent-length:";
    size_t at = lower.find(key);
    if (at == std::string::npos)
        return 0;
    size_t value = 0;
    for (at += key.size(); at < lower.size() && lower[at] == ' '; ++at) {
    }
    for (; at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])); ++at)
        value = value * 10 + static_cast<size_t>(lower[at] - '0');
    return value;
}

// MSG_NOSIGNAL keeps a client that already closed from raising SIGPIPE; an interrupted send is
// retried, and any other error or a zero return stops sending without notice.
void SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

RawSocketServer::RawSocketServer(std::vector<std::string> replies, bool closeAfterReply)
    : replies_(std::move(replies)), closeAfterReply_(closeAfterReply)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose; if any step fails, the listening socket is closed before
    // throwing.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("RawSocketServer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

// The byte on the pipe wakes poll in run() and ends its loop; the descriptors are closed only
// after join, once nothing polls them.
RawSocketServer::~RawSocketServer()
{
    char stop = 'x';
    (void)!::write(wakeFds_[1], &stop, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string RawSocketServer::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string RawSocketServer::url(const std::string& path) const
{
    return "http://" + host() + path;
}

std::vector<std::string> RawSocketServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<std::string> RawSocketServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool RawSocketServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is rechecked on every notification and spurious wakeup; the result tells
    // whether the count was reached in time.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void RawSocketServer::run()
{
    std::list<Connection> connections;
    for (;;) {
        // The poll set is rebuilt each round: entry 0 is the wake pipe, entry 1 the listener, then
        // one entry per connection in list order, which the loop below relies on to pair entries
        // with connections.
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Connection& c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the wake pipe, an error included, ends the loop.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                // A new connection takes the next index in received_, so received() lists
                // connections in the order they were accepted.
                connections.push_back({fd, received_.size(), {}, false});
                received_.emplace_back();
            }
        }
        size_t slot = 2;
        // slot advances on every step, erasures included (continue still runs the increment), so
        // it stays on the poll entry of the connection at it.
        for (auto it = connections.begin(); it != connections.end(); ++slot) {
            // Connections accepted in this round have no poll entry yet.
            if (slot >= fds.size() || !fds[slot].revents) {
                ++it;
                continue;
            }
            char buffer[16384];
            ssize_t n = ::recv(it->fd, buffer, sizeof buffer, 0);
            // Zero means the client closed and negative an error; either way the connection is
            // closed and dropped.
            if (n <= 0) {
                ::close(it->fd);
                it = connections.erase(it);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_[it->index].append(buffer, static_cast<size_t>(n));
            }
            changed_.notify_all();
            // Once our side is shut, later bytes are still recorded in received_ but no longer
            // parsed or answered.
            if (!it->ended) {
                it->pending.append(buffer, static_cast<size_t>(n));
                serve(*it);
            }
            ++it;
        }
    }
    for (Connection& c : connections)
        ::close(c.fd);
}

// Takes every complete request out of the connection's pending bytes and
// answers it.
void RawSocketServer::serve(Connection& connection)
{
    while (!connection.ended) {
        size_t headEnd = connection.pending.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return;
        // The head passed on includes the last header's line ending, so a Content-Length on the
        // last line still matches; e.g. a blank line found at 100 with Content-Length 5 needs 109
        // bytes.
        size_t total = headEnd + 4 + ContentLength(connection.pending.substr(0, headEnd + 2));
        if (connection.pending.size() < total)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(connection.pending.substr(0, total));
        }
        changed_.notify_all();
        connection.pending.erase(0, total);
        // With no replies, requests are still recorded and parsing goes on, but nothing is ever
        // written.
        if (replies_.empty())
            continue;
        // nextReply_ counts across all connections, and the index is capped at the last reply;
        // e.g. with two replies, the third and later requests get the second.
        SendAll(connection.fd, replies_[std::min(nextReply_, replies_.size() - 1)]);
        ++nextReply_;
        if (closeAfterReply_) {
            ::shutdown(connection.fd, SHUT_WR);
            connection.ended = true;
        }
    }
}
