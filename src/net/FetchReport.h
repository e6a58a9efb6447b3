// Why a request failed, beside the request routines' own contracts.
//
// InetFetch and WinHttpFetch keep their contracts (an empty body, a numbered
// message) and drop the reason. Loaders that want to tell the user why a site
// failed call InetFetchReported instead, which makes exactly the same request
// and also fills a FetchReport; WinHttpFetchReported (WinHttpFetch.h) does the
// same for the second routine.
//
// Every response is bounded in size: a body that grows past the call's limit
// ends the transfer at once (the reason is TooLarge, the body empty), so an
// endless answer can never exhaust memory. InetFetch applies kPageLimit.
//
// Any thread; pure data, no shared state.
#pragma once

#include "text/Text.h"

#include <cstddef>

enum class FetchFailure {
    None,               // the exchange completed with a status below 400
    BadAddress,         // the URL cannot be requested (no host, bad port, control characters)
    HostNotFound,       // the name does not resolve
    Refused,            // the host answered the connection with a refusal
    Unreachable,        // no route to the host or network
    ConnectTimeout,     // name lookup, TCP or TLS set-up took longer than the connect limit
    StallTimeout,       // no byte moved for the stall limit
    TotalTimeout,       // the whole exchange took longer than the total limit
    Tls,                // certificate, host name or handshake failure
    RedirectLeavesTls,  // an https answer redirected to a plain http address; not followed
    TooLarge,           // the body grew past the size limit
    CutShort,           // the connection ended before the answer was complete
    Cancelled,          // the calling thread's FetchCancel was cancelled
    HttpStatus,         // the exchange completed, status 400 or above (the body is kept)
    Other,              // anything else the transport reports
};

struct FetchReport {
    FetchFailure failure = FetchFailure::None;
    int httpStatus = 0;     // the final response's status; 0 when none arrived
    Text host;              // "host:port" the request went to, for messages
    size_t limitBytes = 0;  // the size limit in force (for TooLarge messages)

    bool ok() const { return failure == FetchFailure::None; }
};

// Size limits per kind of answer.
constexpr size_t kPageLimit = size_t(64) << 20;  // HTML pages
constexpr size_t kFileLimit = size_t(16) << 20;  // posters, torrents, archives

// The reason in words for a person, GBK, naming the host:
//   "无法连接 127.0.0.1:18181：连接被拒绝", "127.0.0.1:18181 回答错误：HTTP 500", …
// Empty for FetchFailure::None.
Text DescribeFetchFailure(const FetchReport& report);

// InetFetch (GET, POST or HEAD with a text body, no cookie mode, default
// headers, redirects followed) with its reason and the given size limit.
// Returns what InetFetch returns for the same request: the complete body, also
// for a status of 400 or above (report.failure is then HttpStatus); empty on
// any other failure. `report` is always overwritten.
Bytes InetFetchReported(const Text& url, FetchReport& report, int method = 0, const Text& postText = {},
                        size_t maxBytes = kPageLimit);
