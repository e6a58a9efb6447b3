// One HTTP exchange over libcurl for InetFetch: connects, sends, follows
// redirects, collects the body and the header block of the final response,
// under the program's time-outs and a cancel token. Not part of the program's
// interface; InetFetch does the request's text work around it.
#pragma once

#include "web/InetFetch.h"

#include <memory>
#include <string>
#include <vector>

struct FetchRequest {
    std::string url;                       // "http[s]://host:port/target", ready for curl
    int method = kGet;                     // kGet, kPost or kHead
    std::vector<std::string> headerLines;  // sent in this order
    std::string agent;
    const Bytes* body = nullptr;           // POST and HEAD: the body (may be empty)
    bool cookieEngine = false;             // keep cookies across redirect hops
    bool followRedirects = true;
    std::string proxy;                     // empty: direct
    std::string caBundle;                  // PEM file of trusted authorities; empty: the system's
};

struct FetchOutcome {
    bool ok = false;         // the exchange completed (any HTTP status)
    Bytes body;              // complete body when ok
    bool haveBlock = false;  // a complete header block arrived
    std::string block;       // the last complete header block, CRLF lines and the blank line
};

// Blocks the calling thread. Returns early, not ok, when `token` is cancelled.
FetchOutcome RunFetch(const FetchRequest& request, const std::shared_ptr<FetchCancel>& token,
                      const FetchTimeouts& timeouts);
