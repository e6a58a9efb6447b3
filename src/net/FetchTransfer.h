// One HTTP exchange over libcurl for the request routines: connects, sends,
// follows redirects, collects the body and the header block of the final
// response, under the program's time-outs, a size limit and a cancel token,
// and says why and where an exchange failed. Not part of the program's
// interface; InetFetch and WinHttpFetch do the request's text work around it.
#pragma once

#include "net/FetchReport.h"
#include "net/InetFetch.h"

#include <memory>
#include <string>
#include <vector>

struct FetchRequest {
    std::string url;                           // "http[s]://host:port/target", ready for curl
    int method = kGet;                         // kGet, kPost or kHead
    std::string verb;                          // non-empty: sent instead of the method's own verb
    std::vector<std::string> headerLines;      // sent in this order; a Referer naming an https page
                                               // is left out of a hop to an http address
    bool onlyGivenHeaders = false;             // curl adds no Accept or Content-Type line of its own
    std::string agent;                         // empty: no User-Agent line of curl's own
    const Bytes* body = nullptr;               // sent when non-null: always for POST, for other
                                               // methods only when not empty
    bool cookieEngine = false;                 // keep cookies across redirect hops
    bool followRedirects = true;               // never from https to http: that redirect is returned
    std::string proxy;                         // empty: direct
    std::string userName, password;            // Basic credentials for the server (both non-empty)
    std::string proxyUserName, proxyPassword;  // Basic credentials for the proxy (both non-empty)
    std::string caBundle;                      // PEM file of trusted authorities; empty: the system's
    size_t maxBytes = kPageLimit;              // the body may not grow past this
};

// How far the final hop got before the exchange ended.
enum class FetchStage {
    Connecting,  // name lookup, TCP, proxy tunnel or TLS set-up (nothing sent)
    Sending,     // connected, the request not yet sent whole
    Waiting,     // the request sent, no complete response head yet
    Receiving,   // the head arrived, the body was being read
    Done,        // the exchange completed
};

// The set-up step whose options libcurl refused (only out of memory or a
// libcurl built without a needed feature does that).
enum class FetchSetup {
    None,
    Library,      // libcurl or its handles could not be initialised
    Session,      // proxy, protocols, TLS settings
    Connection,   // the URL
    Request,      // verb, body, callbacks, size limit
    Timeouts,     // connect, stall and total limits
    Credentials,  // Basic credentials for the server or the proxy
    Cookies,      // the cookie engine
    Redirects,    // following redirects (also a later hop's URL)
    Headers,      // the header lines
};

struct FetchOutcome {
    bool ok = false;                             // the exchange completed (any HTTP status)
    Bytes body;                                  // complete body when ok; else what arrived before the failure
                                                 // (empty after TooLarge and when no head arrived)
    bool haveBlock = false;                      // a complete header block arrived
    std::string block;                           // the last complete header block, CRLF lines and the blank line
    bool headThisHop = false;                    // the final hop's own final (status >= 200) head arrived
    FetchFailure failure = FetchFailure::Other;  // None exactly when ok, status < 400 and no redirect
                                                 // was refused (then RedirectLeavesTls, still ok)
    FetchStage stage = FetchStage::Connecting;
    int httpStatus = 0;                         // the final response's status; 0 when none arrived
    std::string host;                           // "host:port" of the last hop's URL
    FetchSetup setupFailed = FetchSetup::None;  // the step whose options were refused
};

// Initialises libcurl once for the program; false when it cannot be
// initialised (every request then fails). Any thread.
bool FetchLibraryReady();

// Blocks the calling thread. Returns early, not ok, Cancelled, when `token` is
// cancelled. `timeouts.connectMs` bounds each connection set-up, `stallMs` each
// stretch without a byte moved once a hop is connected (then StallTimeout),
// `totalMs` the whole call including redirect hops.
FetchOutcome RunFetch(const FetchRequest& request, const std::shared_ptr<FetchCancel>& token,
                      const FetchTimeouts& timeouts);

// "host:port" of a URL as curl reads it (the scheme's port when none is
// written); empty when curl cannot read it.
std::string FetchHostOf(const std::string& url);
