// The torrent client the user chose in "发送到…", with its password or token:
// from the secret store (Velmora::clientSecrets), else asked for in a small
// modal prompt and kept there (in memory when no secret service runs).
//
// Window thread only.
#pragma once

#include "clients/TorrentClient.h"

#include <optional>

class QWidget;

// None when config.ini chooses no client, names an unusable one, or the user
// cancelled the prompt. aria2 without a stored token is asked too; an empty
// answer means none.
std::optional<ClientSettings> ChosenClientWithSecret(QWidget* parent);

// The client config.ini chooses, without its secret; none for the system's
// torrent program (also when the section cannot be used).
std::optional<ClientSettings> ChosenClient();
