// The built-in demo site: sample pages of the catalogue site, written for this
// program, served by a loopback HTTP server inside the program (started with
// --demo) and used by the tests as fixtures.
#pragma once

#include "text/Text.h"

#include <memory>

class DemoSite {
public:
    DemoSite();
    ~DemoSite();  // stops the server
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // Listens on 127.0.0.1 at a free port and serves on a thread of its own.
    // False when no port could be bound.
    bool start();
    void stop();

    int port() const;
    // "127.0.0.1:" + port: the host name to give all three sites.
    Text host() const;

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

namespace httplib {
class Server;
}

// Registers the demo site's pages on `server` (an https server, say). `host`
// is the site as the program is given it ("127.0.0.1:port" or
// "https://127.0.0.1:port"), written into pages that link back to it.
void ServeDemoSite(httplib::Server& server, const Text& host);

// The raw bytes of one stored demo file (a page before any decoding), by its
// path under the site's root such as "index.html"; empty when there is none.
Bytes DemoFile(const Text& path);
