// Sending a torrent to the user's own torrent client over its web API:
// Transmission (RPC), qBittorrent (Web API v2) or aria2 (JSON-RPC).
//
// Every exchange goes through the program's request layer (RunFetch): its
// time-outs, a small size limit on the client's answers, the calling thread's
// FetchCancelScope, and its reasons for a failed request. Nothing here keeps
// state between calls; each call logs in afresh where the client wants it.
#pragma once

#include "net/FetchReport.h"
#include "text/Text.h"

#include <optional>
#include <string>

enum class ClientKind { Transmission, QBittorrent, Aria2 };

// "transmission", "qbittorrent", "aria2": the names config.ini and the command
// line use. Parsing ignores ASCII letter case; an unknown name gives nothing.
const char* ClientKindName(ClientKind kind);
std::optional<ClientKind> ParseClientKind(const std::string& name);
// The product's own name for messages: "Transmission", "qBittorrent", "aria2".
const char* ClientKindTitle(ClientKind kind);

// Where the client listens and who logs in. The texts are UTF-8.
struct ClientSettings {
    ClientKind kind = ClientKind::Transmission;
    std::string address;  // "http://host:port" or "https://host:port", optionally with a path prefix
    std::string user;     // Transmission and qBittorrent; aria2 has none
    std::string secret;   // the password (aria2: the RPC token)
};

// What is sent: the bytes of a torrent file, or a magnet link. `infoHash` is
// the torrent's v1 info-hash in lower-case hex, used to tell whether the
// client already has it.
struct ClientItem {
    Bytes torrent;
    std::string magnet;
    std::string infoHash;

    bool isMagnet() const { return torrent.empty(); }
};

// An item for a torrent file or a magnet link; nothing when the bytes are no
// usable torrent (IsTorrentFile) or the link names no btih info-hash. Pure.
std::optional<ClientItem> ClientItemOfTorrent(const Bytes& torrent);
std::optional<ClientItem> ClientItemOfMagnet(const std::string& magnet);

enum class ClientResult {
    Sent,              // the client took the torrent
    AlreadyThere,      // the client had it already; nothing was added (not a failure)
    Connected,         // CheckClient: address and credentials work
    BadAddress,        // the address is not http(s)://host[:port][/path]
    NotRunning,        // the connection was refused: nothing listens there
    TimedOut,          // connecting or waiting for the answer took too long
    NotThatClient,     // something answered, but not as this kind of client does
    WrongCredentials,  // user name, password or token refused (qBittorrent: also a banned address)
    TorrentRefused,    // the client answered but would not add the torrent
    RequestFailed,     // any other failed request (host not found, TLS, cut short, ...)
    Cancelled,         // the calling thread's FetchCancel was cancelled
};

struct ClientOutcome {
    ClientResult result = ClientResult::RequestFailed;
    FetchReport request;  // the last request's report ("host:port" for messages)
    Text detail;          // the client's own words when it gave any (GBK, plain, at most 200 bytes)

    bool succeeded() const
    {
        return result == ClientResult::Sent || result == ClientResult::AlreadyThere ||
               result == ClientResult::Connected;
    }
};

// True when `address` is one SendToClient would try: http or https, a host,
// an optional port and path, nothing else. Pure.
bool ClientAddressUsable(const std::string& address);

// Any thread; blocking; at most a few requests, each under the program's
// time-outs; cancelled through the thread's FetchCancelScope.
ClientOutcome SendToClient(const ClientSettings& settings, const ClientItem& item);
// Logs in and asks the client for its version: Connected when both work.
ClientOutcome CheckClient(const ClientSettings& settings);

// The outcome in words for a person (GBK), naming the client and its address:
// "已发送到 Transmission（127.0.0.1:9091）", "qBittorrent 拒绝登录：用户名或密码错误", …
Text DescribeClientOutcome(ClientKind kind, const ClientOutcome& outcome);
