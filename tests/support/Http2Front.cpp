/*
 * Runs the nghttpx TLS proxy as a child process in front of a loopback HTTP backend, and reads
 * back the proxy's access log. The key and certificate come from the TlsCertificates base. The
 * constructor picks a loopback port, spawns the proxy with arguments built around that port, and
 * polls until the port accepts a connection or the child exits. It retries with a new port up to
 * five times. pid_ and port_ keep -1 and 0 until one attempt succeeds, and the destructor stops
 * the child only then.
 */
#include "support/Http2Front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawnp so the proxy inherits the test's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// A port that was free a moment ago (nghttpx binds it itself).
int FreePort()
{
    // Binding to port 0 lets the kernel choose an unused port, and getsockname reads which one;
    // the socket is closed before returning so the port is released, and the result is 0 if any
    // step fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

// Probes whether anything is listening: the connection is closed as soon as connect succeeds.
bool Accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0)
        close(s);
    return ok;
}

// Waits after the signal so the child is reaped and its port released before returning.
void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

// The certificate names both the loopback address and localhost, so a client checking the host
// accepts site() as well as a localhost URL.
Http2Front::Http2Front(int backendPort, Offers offers) : TlsCertificates("IP:127.0.0.1,DNS:localhost")
{
    // The proxy reads the key and certificate from files, so they are written into the base's
    // temporary folder and passed as the last two arguments.
    const auto [key, cert] = writeServerPem();
    const std::string errors = (folder_ / "error.log").string();
    // The port may be taken between FreePort() and nghttpx binding it: try again.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        const int port = FreePort();
        // The access log format's field order (client port, ALPN, reuse flag, status, path) must
        // match the order log() parses.
        std::vector<std::string> args = {
            "nghttpx", "--conf=/dev/null", "--frontend=127.0.0.1," + std::to_string(port),
            "--backend=127.0.0.1," + std::to_string(backendPort), "--workers=1", "--no-ocsp", "--no-via",
            // The loopback servers listen with a short backlog: more
            // connections at once would wait for a SYN to be sent again.
            "--backend-connections-per-frontend=4", "--accesslog-file=" + logPath(),
            "--accesslog-format=$remote_port $alpn $tls_session_reused $status $path", "--errorlog-file=" + errors};
        if (offers == Offers::Http11Only)
            args.push_back("--npn-list=http/1.1");
        args.push_back(key);
        args.push_back(cert);
        // argv points into the strings of args, so args must stay alive until the spawn call
        // returns; the list ends with the null pointer exec requires.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "nghttpx", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("Http2Front: cannot start nghttpx (Debian package nghttp2-proxy)");
        // Each attempt waits up to five seconds, checking every 10 ms.
        const auto until = std::chrono::steady_clock::now() + 5s;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            // With WNOHANG, a child that already exited is reaped here; pid becomes -1 so it is
            // not signalled below.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;  // ended: the port was taken, or nghttpx is missing
                break;
            }
            if (Accepts(port)) {
                pid_ = pid;
                port_ = port;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        // A child still running but not accepting after five seconds is stopped before the next
        // port is tried.
        if (port_ == 0 && pid > 0)
            Stop(pid);
    }
    if (port_ == 0)
        throw std::runtime_error("Http2Front: nghttpx did not start; see " + errors);
}

Http2Front::~Http2Front()
{
    if (pid_ > 0)
        Stop(pid_);
}

std::string Http2Front::site() const
{
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::string Http2Front::url(const std::string& path) const
{
    return site() + path;
}

std::vector<Http2Front::Entry> Http2Front::log(size_t atLeast) const
{
    // Rereads the whole file from the start every 10 ms until it holds at least atLeast entries.
    // After two seconds it returns what it has, possibly fewer. With atLeast 0 it returns after
    // the first read.
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (;;) {
        std::vector<Entry> entries;
        std::ifstream file(logPath());
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            Entry e;
            std::string resumed;
            // Lines lacking any of the five fields are skipped; e.g. "51234 h2 r 200 /page" gives
            // port 51234, protocol h2, resumed true, status 200, and any reuse flag other than "r"
            // gives false.
            if (fields >> e.remotePort >> e.protocol >> resumed >> e.status >> e.path) {
                e.resumed = resumed == "r";
                entries.push_back(e);
            }
        }
        if (entries.size() >= atLeast || std::chrono::steady_clock::now() >= until)
            return entries;
        std::this_thread::sleep_for(10ms);
    }
}

// Counts distinct client ports, waiting as log() does; e.g. requests from ports 51000, 51000 and
// 51002 give 2.
size_t Http2Front::connections(size_t atLeast) const
{
    std::set<int> ports;
    for (const Entry& e : log(atLeast))
        ports.insert(e.remotePort);
    return ports.size();
}
