// An HTTPS server on 127.0.0.1 at a free port for tests, serving on its own
// thread and recording every request it answers, like LoopbackServer.
//
// Each server makes its own certificate authority and a server certificate
// signed by it (fresh keys, valid from an hour ago for a day), and writes the
// authority's certificate as PEM into a temporary folder of its own, removed
// by the destructor. Nothing else trusts that authority: a client has to be
// given caPemPath().
//
// Use: construct (makes the certificates, binds the port), register handlers
// on server(), start(). The destructor stops serving and waits for the server
// thread. Handlers run on the server's worker threads and must not block for
// long.
#pragma once

#include "support/LoopbackServer.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TlsLoopbackServer {
public:
    using Request = LoopbackServer::Request;

    // `altNames`: the subjectAltName entries of the server certificate, in
    // OpenSSL's form ("IP:127.0.0.1,DNS:localhost"). Throws std::runtime_error
    // when the certificates, the folder or the port cannot be made.
    explicit TlsLoopbackServer(const std::string& altNames = "IP:127.0.0.1,DNS:localhost");
    ~TlsLoopbackServer();
    TlsLoopbackServer(const TlsLoopbackServer&) = delete;
    TlsLoopbackServer& operator=(const TlsLoopbackServer&) = delete;

    // Register handlers before start(); not to be touched while serving.
    httplib::Server& server() { return *server_; }

    // Serves on a new thread; returns once the server accepts connections.
    void start();

    int port() const { return port_; }
    std::string host() const;                              // "127.0.0.1:port"
    std::string url(const std::string& path = "/") const;  // "https://127.0.0.1:port" + path

    // The PEM file of the authority that signed the server certificate.
    std::string caPemPath() const { return (folder_ / "ca.pem").string(); }

    // The requests answered so far, in order (recorded before each response is
    // written). A client that gave up during the handshake sent none.
    std::vector<Request> requests() const;

private:
    std::filesystem::path folder_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = -1;
    std::thread thread_;
    bool started_ = false;
    std::atomic<bool> listenEnded_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};
