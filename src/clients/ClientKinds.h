// The three kinds of client, each over its own API. Private to the client
// library; TorrentClient.h dispatches to them. `base` is the checked address
// without a trailing "/".
#pragma once

#include "clients/TorrentClient.h"

#include <QJsonObject>

ClientOutcome SendToTransmission(const std::string& base, const ClientSettings& settings, const ClientItem& item);
ClientOutcome CheckTransmission(const std::string& base, const ClientSettings& settings);

ClientOutcome SendToQBittorrent(const std::string& base, const ClientSettings& settings, const ClientItem& item);
ClientOutcome CheckQBittorrent(const std::string& base, const ClientSettings& settings);

ClientOutcome SendToAria2(const std::string& base, const ClientSettings& settings, const ClientItem& item);
ClientOutcome CheckAria2(const std::string& base, const ClientSettings& settings);

// A JSON object from a client's answer; nothing when the body is not one.
std::optional<QJsonObject> JsonObjectOf(const Bytes& body);
Bytes JsonBytes(const QJsonObject& object);
