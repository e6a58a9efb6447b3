/*
 * Runs an httplib server on a loopback port and records each answered request under mutex_. The
 * port is bound in the constructor, so port() and url() work before start(). start() runs the
 * listen loop on a thread of its own, and the destructor stops the server and joins that thread.
 * Server worker threads append to requests_ while tests read copies.
 */
#include "support/LoopbackServer.h"

#include <chrono>
#include <set>
#include <stdexcept>

LoopbackServer::LoopbackServer() : LoopbackServer(std::make_unique<httplib::Server>(), "http") {}

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme))
{
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("LoopbackServer: no free port on 127.0.0.1");
    // A client that keeps its connection open must not hold up stop() for long.
    server_->set_keep_alive_timeout(1);
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({req.method, req.target, req.headers, req.body, req.remote_port});
    });
}

LoopbackServer::~LoopbackServer()
{
    // stop() does nothing until the listen loop runs, so the loop must be up.
    if (!started_)
        start();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

void LoopbackServer::start()
{
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // Also returns when the listen loop has already ended, so a loop that fails at once does not
    // leave start() spinning.
    while (!server_->is_running() && !listenEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LoopbackServer::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(const std::string& path) const
{
    return scheme_ + "://" + host() + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t LoopbackServer::connections() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Each client port is one connection; e.g. requests from ports 40001, 40001 and 40002 give 2.
    std::set<int> ports;
    for (const Request& r : requests_)
        ports.insert(r.remotePort);
    return ports.size();
}
