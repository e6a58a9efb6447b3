// A loopback HTTP/1.1 server on 127.0.0.1 at a free port that misbehaves on
// cue, for tests of how the program copes with bad servers.
//
// Each request path (the target up to "?") gets a behaviour, set before or
// while serving; a path without one gets a plain 404 answer. Behaviours that
// answer properly (Answer, RedirectLoop) keep the connection open for the next
// request; every other one ends it in its own way or holds it.
//
// refusedUrl() names a second port on which nothing listens: connecting to it
// is refused at once, for as long as the server lives.
//
// Threads: one thread accepts, one more serves each connection. Every wait of
// theirs (a stall, a trickle's pause, an endless body) also ends when the
// server is destroyed, and the destructor waits for all of them, so a test's
// server never outlives the test even while a client still holds a connection.
// The public functions may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FaultServer {
public:
    enum class Fault {
        Answer,          // a proper answer: status, headers, Content-Length, body
        NoAnswer,        // reads the request and says nothing, holding the connection
        Hangup,          // reads the request and closes the connection without a word
        ResetMidBody,    // the head (full Content-Length), `cutAt` body bytes, then a TCP reset
        CloseMidBody,    // the same, then an orderly close: the body is cut short
        StallAfterHead,  // the head (full Content-Length), then silence, holding the connection
        Trickle,         // the whole answer, one byte every `interval`
        Endless,         // a head without a length, then body bytes without end
        HugeHead,        // a head of `headBytes` bytes of header lines, then a small body
        RedirectLoop,    // 302 to the very same target, every time
    };

    struct Behaviour {
        Fault fault = Fault::Answer;
        int status = 200;
        std::string contentType = "text/html; charset=utf-8";
        std::string extraHeaders;                // further header lines, each ending in CRLF
        std::string body;                        // the body; Endless sends it first, then filler
        size_t cutAt = 0;                        // ResetMidBody, CloseMidBody: body bytes sent before the cut
        std::chrono::milliseconds interval{20};  // Trickle: pause between bytes
        size_t headBytes = 1 << 20;              // HugeHead: bytes of header lines
        // Answer, Trickle: bytes of the answer (head and body counted together)
        // sent before the server falls silent, holding the connection; npos:
        // the whole answer.
        size_t stallAfter = std::string::npos;
    };

    // Shorthands for the behaviours above.
    static Behaviour Answer(std::string body, std::string contentType = "text/html; charset=utf-8", int status = 200);
    static Behaviour Of(Fault fault, std::string body = {});
    static Behaviour CutAt(Fault fault, std::string body, size_t cutAt);  // ResetMidBody or CloseMidBody
    static Behaviour Trickle(std::string body, std::chrono::milliseconds interval);
    static Behaviour HugeHead(size_t headBytes, std::string body = "ok");
    // `behaviour` (Answer or Trickle), silent after `bytes` bytes of its answer.
    static Behaviour StallAfter(Behaviour behaviour, size_t bytes);

    FaultServer();   // listens at once; throws std::runtime_error when no port can be bound
    ~FaultServer();  // stops every connection's work and waits for it
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Sets the behaviour for requests to `path` ("/poster/1.jpg"); replaces an
    // earlier one. Requests already being served keep the behaviour they got.
    void on(const std::string& path, Behaviour behaviour);

    int port() const { return port_; }
    std::string host() const;                              // "127.0.0.1:port"
    std::string url(const std::string& path = "/") const;  // "http://127.0.0.1:port" + path
    std::string refusedHost() const;                       // "127.0.0.1:port" where connecting is refused
    std::string refusedUrl(const std::string& path = "/") const;

    // The targets of the requests read so far, in order.
    std::vector<std::string> requests() const;
    // Waits until at least `count` requests were read; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // When the server last sent bytes on any connection, taken just before
    // they went out (the clock's epoch before the first): how long a client
    // went on after the last byte is at least the time since.
    std::chrono::steady_clock::time_point lastSent() const;

private:
    void acceptLoop();
    void serve(int fd);
    Behaviour behaviourFor(const std::string& target) const;

    int listenFd_ = -1;
    int refusedFd_ = -1;
    int refusedPort_ = -1;
    int stopFds_[2] = {-1, -1};  // readable once the server stops
    int port_ = -1;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Behaviour> behaviours_;
    std::vector<std::string> requests_;
    std::list<std::thread> connections_;
    std::atomic<std::chrono::steady_clock::rep> lastSent_{0};
};
