// Real torrent clients for tests: transmission-daemon, qbittorrent-nox and
// aria2c, each started on a free loopback port with a temporary configuration
// folder, its own credentials, no DHT, peer exchange or local discovery, and
// torrents added paused where the client can. A daemon ends with its object,
// or with the test program (it is told to stop when its parent dies).
//
// What a daemon holds is asked over its own API with cpp-httplib's client,
// not with the program's request layer, so the tests check the program
// against an independent reading.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

enum class DaemonKind { Transmission, QBittorrent, Aria2 };

class ClientDaemon {
public:
    // Starts the daemon and waits until its API answers (at most 20 s). On
    // failure `error()` says why; a missing program names scripts/setup.
    explicit ClientDaemon(DaemonKind kind);
    ~ClientDaemon();
    ClientDaemon(const ClientDaemon&) = delete;
    ClientDaemon& operator=(const ClientDaemon&) = delete;

    DaemonKind kind() const { return kind_; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string address() const;  // "http://127.0.0.1:port"
    const std::string& user() const { return user_; }
    const std::string& secret() const { return secret_; }

    // The v1 info-hashes (lower-case hex) of the torrents the daemon holds,
    // as its API lists them.
    std::vector<std::string> infoHashes() const;

    // Stops the daemon and waits for it to end.
    void stop();

private:
    bool launch(const std::vector<std::string>& argv, const std::string& home);
    bool waitReady();

    DaemonKind kind_;
    std::string error_;
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string user_ = "velmora";
    std::string secret_ = "s3cret:pass";
};

// One daemon of each kind for a whole test program, started on first use and
// stopped when the program ends. Not for use from several threads at once.
ClientDaemon& SharedClientDaemon(DaemonKind kind);

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreeLoopbackPort();
