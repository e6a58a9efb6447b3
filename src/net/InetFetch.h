// The primary web request: one complete HTTP exchange per call over a fresh
// client, blocking on the caller's thread. Any thread may call it. Calls share
// only open connections (and TLS sessions) to the same scheme, host and port,
// at most six per site (see SetFetchKeepConnections); cookies, header lines
// and credentials stay each call's own.
//
// Failures raise nothing: a request that cannot be made (also a URL whose host
// is not a plain host name, or that holds control characters), a dead server,
// a TLS certificate that does not verify, a redirect from https to http, a
// transfer cut short, a body over the size limit, a time-out or an abort give
// an empty body, never part of one. The out-arguments then hold:
// `requestHeaders` the completed header text; `responseHeaders` the header
// block of the last response that arrived complete, else 5000 spaces;
// `receivedCookies` empty; in cookie mode `cookies` merged with nothing (spaces
// removed). HTTP status codes are not examined; an error page comes back like
// any other body.
//
// Time-outs (the program's own; see FetchTimeouts): connecting (name lookup,
// TCP and TLS) may take at most `connectMs`; once connected, a transfer ends
// when no byte has moved for `stallMs`, counted from the last byte sent or
// received (in the head as in the body): within a second after that limit,
// never before it. The whole call, redirects included, ends after `totalMs`
// however steadily the bytes come, so a server that trickles a byte a second
// cannot hold a caller for hours. With the defaults a dead or stalled server
// never holds a caller for more than about a minute, and no call lasts longer
// than five minutes.
//
// Size: a body that would grow past kPageLimit (64 MiB, FetchReport.h), or that
// is announced larger, ends the transfer at once; the call then fails as
// above, so an endless answer cannot exhaust memory.
//
// Why a call failed is not reported here; InetFetchReported (FetchReport.h)
// makes the same request and says why.
//
// Abort: a call made while a FetchCancelScope is alive on the calling thread
// ends within milliseconds once that scope's FetchCancel is cancelled from any
// other thread (a closing window stops its loader that way). A call started
// with an already-cancelled token returns at once without connecting. An
// aborted call is a failure as above.
//
// Redirects (301, 302, 303, 307 and 308 with a Location) are followed, at
// most 20, to http and https addresses only, unless `noRedirect` is set. A
// redirect from an https address to a plain http one is never followed: the
// call fails as above, with the redirect's header block in `responseHeaders`
// (InetFetchReported says RedirectLeavesTls). HTTP/2 is spoken where a site
// offers it over TLS, HTTP/1.1 otherwise.
#pragma once

#include "text/Text.h"

#include <atomic>
#include <memory>

enum FetchMethod : int { kGet = 0, kPost = 1, kHead = 2 };

// Parameters, in order (all but `url` may be left out):
//  url              "http://" or "https://" URL; the host follows a leading
//                   "https://", else the first "http://" anywhere in the text,
//                   so a stray quote in front of the scheme does no harm (the
//                   text then counts as plain http).
//                   The path and query go out as written, except that a space
//                   is sent as %20, bytes of 0x80 and above in the path (not
//                   the query) are percent-encoded and a "#" fragment is not
//                   sent.
//  method           0 GET, 1 POST, 2 HEAD; any other value is GET.
//  postText         body for POST and HEAD when `postBytes` is empty.
//  cookies          null: not supplied. Supplied (even empty): cookie mode — no
//                   automatic cookie handling, a "Cookie:" line when non-empty,
//                   and on return the text merged with the received cookies.
//  receivedCookies  out: the response's cookies, "name=value; name=value".
//  requestHeaders   in/out: extra CRLF-separated header lines; on return the
//                   completed header text that was sent (defaults added). A
//                   "Referer:" line naming an https address is left out of a
//                   request to a plain http address (the text still holds it).
//  responseHeaders  out: the final response's raw header block, one CRLF line
//                   each and an empty line at the end, every "Set-Cookie" in
//                   any letter case written "Set-Cookie"; 5000 spaces when the
//                   block with a terminating zero byte does not fit in 5000
//                   bytes (4999 bytes of block fit) or no response came.
//  noRedirect       true: a redirect response is returned, not followed.
//  postBytes        in/out: body as bytes; when empty and the method is not
//                   GET it is filled with the bytes of `postText`.
//  proxy            "host:port" of an HTTP proxy, for http and https alike;
//                   empty for a direct connection (proxy settings of the
//                   environment are never used).
// Result: the complete response body; empty on failure (also when the body
// would exceed kPageLimit).
Bytes InetFetch(const Text& url, int method = kGet, const Text& postText = {}, Text* cookies = nullptr,
                Text* receivedCookies = nullptr, Text* requestHeaders = nullptr, Text* responseHeaders = nullptr,
                bool noRedirect = false, Bytes* postBytes = nullptr, const Text& proxy = {});

// The program-wide request time-outs, in milliseconds; values below 1 count
// as 1. Changing them affects calls that start afterwards. Any thread.
struct FetchTimeouts {
    int connectMs = 30000;  // name lookup, TCP and TLS set-up
    int stallMs = 30000;    // no byte moved since the last one, once connected
    int totalMs = 300000;   // the whole call, redirects included
};
void SetFetchTimeouts(const FetchTimeouts& timeouts);
FetchTimeouts GetFetchTimeouts();

// The certificate authorities that https requests trust, program-wide: the
// path of a PEM file, used instead of the system's store; empty (the default)
// for the system's store. Certificate and host-name checks stay on either way;
// a file that cannot be read makes every https request fail. Changing it
// affects calls that start afterwards. Any thread.
void SetFetchCaBundle(const Text& pemPath);
Text GetFetchCaBundle();

// Open connections are kept after a call and reused by the next call to the
// same scheme, host and port (http or https), and TLS sessions are resumed;
// at most six connections per site are open or in use at once, a seventh call
// waiting for one of them (the wait counts towards its total limit). A
// transfer that did not end cleanly closes its connection. Switched off, every
// call opens and closes its own connection and resumes no session (to measure
// what keeping saves). On by default. Affects calls that start afterwards.
// Any thread.
void SetFetchKeepConnections(bool keep);
bool GetFetchKeepConnections();

// A cancel switch shared between a running loader and whoever may stop it.
// cancel() is safe from any thread and wakes every request in flight under it.
class FetchCancel {
public:
    FetchCancel();
    ~FetchCancel();
    FetchCancel(const FetchCancel&) = delete;
    FetchCancel& operator=(const FetchCancel&) = delete;

    void cancel();
    bool cancelled() const;

    // Cancelling this switch cancels `child` too (at once when this one is
    // already cancelled), until unlink(). For work a loader runs on threads
    // of its own under a switch of their own.
    void link(const std::shared_ptr<FetchCancel>& child);
    void unlink(const FetchCancel* child);

    struct Waiters;  // the requests to wake; private to the request routine

private:
    friend class FetchCancelScope;
    friend struct FetchCancelAccess;
    std::unique_ptr<Waiters> waiters_;
};

// Binds a FetchCancel to the calling thread for the scope's lifetime: every
// InetFetch on this thread observes it. Scopes nest; the innermost one counts.
class FetchCancelScope {
public:
    explicit FetchCancelScope(std::shared_ptr<FetchCancel> token);
    ~FetchCancelScope();
    FetchCancelScope(const FetchCancelScope&) = delete;
    FetchCancelScope& operator=(const FetchCancelScope&) = delete;

    // The token bound to the calling thread, or null.
    static std::shared_ptr<FetchCancel> current();

private:
    std::shared_ptr<FetchCancel> previous_;
};
