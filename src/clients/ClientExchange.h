// One HTTP exchange with a torrent client, and the pieces every kind of client
// shares: the address checked and joined with an API path, the outcome of a
// request that failed, the client's own words made safe to show. Private to
// the client library.
#pragma once

#include "clients/TorrentClient.h"

#include <optional>
#include <string>
#include <vector>

// Answers from a client are small; anything larger is not a client's answer.
constexpr size_t kClientAnswerLimit = size_t(1) << 20;

struct ClientReply {
    bool arrived = false;  // a complete answer arrived (any status)
    int status = 0;
    std::string headBlock;  // the answer's header block, CRLF lines
    Bytes body;
    FetchReport report;
};

// POST `body` (GET when `get`) to `url` with exactly the given header lines,
// Basic credentials when `user` is not empty. Redirects are not followed: a
// client API never redirects.
ClientReply ClientExchange(const std::string& url, const std::vector<std::string>& headers, const Bytes& body,
                           bool get = false, const std::string& user = {}, const std::string& password = {});

// The address without a trailing "/" when it is http or https with a host and
// nothing but an optional path after it; nothing otherwise.
std::optional<std::string> ClientBase(const std::string& address);

// The outcome for a request whose answer did not arrive.
ClientOutcome TransportOutcome(const ClientReply& reply);
// An outcome with the given result, the reply's report and the client's words.
ClientOutcome ReplyOutcome(ClientResult result, const ClientReply& reply, const std::string& words = {});

// The value of the first header `name` (ASCII case ignored) in a header block;
// empty when there is none.
std::string HeaderValue(const std::string& block, const std::string& name);

// A client's words for a message: UTF-8 to GBK, control characters dropped,
// cut to at most 200 bytes at a character boundary.
Text ClientWords(const std::string& utf8);
