// Where the password or token of a torrent client is kept: the desktop's
// secret store (QtKeychain, libsecret underneath), never config.ini. Where no
// secret service runs, a secret lives in memory until the program ends.
//
// Each call waits for the store on the calling thread, running a local event
// loop, at most `waitMs`; a store that does not answer by then counts as
// missing. A QCoreApplication must exist. Use one object from one thread.
#pragma once

#include "clients/TorrentClient.h"

#include <map>
#include <optional>
#include <string>

class ClientSecrets {
public:
    // With `useStore` false the store is never asked: memory only.
    explicit ClientSecrets(int waitMs = 10000, bool useStore = true);

    // The secret kept for the account: from the store, else from memory;
    // nothing when neither holds one.
    std::optional<std::string> read(const std::string& account);
    // Keeps the secret: in the store when it takes it (true), else in memory
    // for the rest of the run (false).
    bool write(const std::string& account, const std::string& secret);
    // Removes the secret from the store and from memory.
    void forget(const std::string& account);

    // False once the store failed to answer or was missing: secrets then live
    // in memory only. True before the first call.
    bool storeWorks() const { return storeWorks_; }

private:
    int waitMs_;
    bool storeWorks_ = true;
    std::map<std::string, std::string> memory_;
};

// The account a client's secret is kept under: its kind, address and user
// ("qbittorrent http://127.0.0.1:8080 admin").
std::string ClientSecretAccount(const ClientSettings& settings);
