// The torrent client the user chose, kept in config.ini's [client] section:
//   kind  transmission, qbittorrent or aria2; missing or empty: none (the
//         system's torrent program opens a saved torrent, as before)
//   url   http://host:port or https://host:port
//   user  the user name (not for aria2)
// The password or token is never written there (ClientSecrets keeps it).
// Any thread.
#pragma once

#include "clients/TorrentClient.h"

#include <QString>

#include <optional>

struct ClientChoice {
    std::optional<ClientSettings> client;  // none: the system's torrent program
    QString problem;                       // why the section cannot be used; empty when it can
};

// The choice in the file at `path`; a missing file or section chooses none.
// An unknown kind or a kind without a url is a problem (the file's name and
// the key in the words).
ClientChoice ReadClientChoice(const QString& path);

// Writes the three keys (empty ones for none); false with a reason when the
// file could not be written. The secret in `client` is not written.
bool WriteClientChoice(const QString& path, const std::optional<ClientSettings>& client, QString& error);
