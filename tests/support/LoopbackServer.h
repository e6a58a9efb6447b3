// An HTTP server on 127.0.0.1 at a free port for tests, serving on its own
// thread and recording every request it answers.
//
// Use: construct (binds the port), register handlers on server(), start(). The
// destructor stops serving and waits for the server thread; a server that was
// never started is started and stopped then. Handlers run on the server's
// worker threads and must not block for long (stop() waits for them): for a
// server that never answers, use RawSocketServer.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string target;        // as sent: path and query
        httplib::Headers headers;  // names compare without regard to case
        std::string body;
        int remotePort = 0;  // the client's port: one per connection

        bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
        // The first value of header `name`, or empty.
        std::string header(const std::string& name) const
        {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    LoopbackServer();  // plain http; throws std::runtime_error when no port can be bound
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Register handlers before start(); not to be touched while serving.
    httplib::Server& server() { return *server_; }

    // Serves on a new thread; returns once the server accepts connections.
    void start();

    int port() const { return port_; }
    std::string host() const;                              // "127.0.0.1:port"
    std::string url(const std::string& path = "/") const;  // scheme + "://127.0.0.1:port" + path

    // The requests answered so far, in order (recorded before each response is
    // written, so a request is listed once its client has the answer).
    std::vector<Request> requests() const;
    // How many connections the answered requests came over.
    size_t connections() const;

protected:
    // Serves with `server` (an https server, say) under `scheme`.
    LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme);

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = -1;
    std::thread thread_;
    bool started_ = false;
    std::atomic<bool> listenEnded_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};
