// A bare TCP server on 127.0.0.1 at a free port for tests that need replies no
// proper HTTP server would give (malformed or over-long header blocks, a body
// that never ends) or a server that never answers.
//
// It reads each request (the head up to its blank line, then Content-Length
// bytes of body) and answers it with the next canned reply, byte for byte; once
// the replies run out the last one is used again. With no replies at all it
// accepts connections, records what arrives and never answers. Everything runs
// on one thread of its own; the destructor closes every connection and waits
// for that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawSocketServer {
public:
    // closeAfterReply: after each reply the server ends its side of the
    // connection (the client sees the end of the stream); otherwise the
    // connection stays open and silent, for a body that never completes.
    explicit RawSocketServer(std::vector<std::string> replies = {}, bool closeAfterReply = true);
    ~RawSocketServer();  // throws nothing; a failed bind throws from the constructor
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    int port() const { return port_; }
    std::string host() const;                              // "127.0.0.1:port"
    std::string url(const std::string& path = "/") const;  // "http://127.0.0.1:port" + path

    // The bytes each connection sent, in the order the connections came.
    std::vector<std::string> received() const;
    // The complete requests (head and body) read so far, in order.
    std::vector<std::string> requests() const;
    // Waits until at least `count` complete requests were read; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Connection;
    void run();
    void serve(Connection& connection);

    std::vector<std::string> replies_;
    bool closeAfterReply_;
    size_t nextReply_ = 0;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> received_;
    std::vector<std::string> requests_;
};
