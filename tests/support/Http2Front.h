// A TLS front end on 127.0.0.1 for tests and benchmarks: nghttpx, run as a
// process of its own, in front of a plain-http loopback server. It offers
// HTTP/2 and HTTP/1.1 (or HTTP/1.1 alone) to clients and logs every request
// with the connection it came over, the protocol and whether the connection
// resumed an earlier TLS session.
//
// Like TlsLoopbackServer, it makes its own certificate authority and server
// certificate; a client has to be given caPemPath().
//
//   LoopbackServer site; ... site.start();
//   Http2Front front(site.port());
//   InetFetch(front.url("/page"));
//   front.log(1)  // the request as nghttpx saw it
#pragma once

#include "support/TlsLoopbackServer.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

class Http2Front : private TlsCertificates {
public:
    enum class Offers { Http2, Http11Only };

    // Throws std::runtime_error when nghttpx cannot be started.
    explicit Http2Front(int backendPort, Offers offers = Offers::Http2);
    ~Http2Front();
    Http2Front(const Http2Front&) = delete;
    Http2Front& operator=(const Http2Front&) = delete;

    int port() const { return port_; }
    std::string site() const;                        // "https://127.0.0.1:port"
    std::string url(const std::string& path) const;  // site() + path
    std::string caPemPath() const { return (folder_ / "ca.pem").string(); }

    struct Entry {
        int remotePort = 0;    // the client's port: one per connection
        std::string protocol;  // "h2" or "http/1.1"
        bool resumed = false;  // the connection resumed an earlier TLS session
        int status = 0;
        std::string path;
    };
    // The requests answered so far, in the order they ended; waits up to two
    // seconds for at least `atLeast` of them (nghttpx logs a request once its
    // answer is sent).
    std::vector<Entry> log(size_t atLeast = 0) const;
    // How many connections the logged requests came over.
    size_t connections(size_t atLeast = 0) const;

private:
    std::string logPath() const { return (folder_ / "access.log").string(); }

    pid_t pid_ = -1;
    int port_ = 0;
};
