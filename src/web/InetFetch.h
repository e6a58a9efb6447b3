// The primary web request: one complete HTTP exchange per call over a fresh
// client, blocking on the caller's thread. Any thread may call it; calls share
// nothing.
//
// Failures raise nothing: a request that cannot be made, a dead server, a
// time-out or an abort gives an empty body (see the parameters for what the
// out-arguments then hold). HTTP status codes are not examined; an error page
// comes back like any other body.
//
// Time-outs (the program's own; see FetchTimeouts): connecting (name lookup,
// TCP and TLS) may take at most `connectMs`, and a transfer that moves no byte
// for `stallMs` ends. With the defaults a dead or stalled server never holds a
// caller for more than about a minute.
//
// Abort: a call made while a FetchCancelScope is alive on the calling thread
// ends within milliseconds once that scope's FetchCancel is cancelled from any
// other thread (a closing window stops its loader that way). A call started
// with an already-cancelled token returns at once without connecting.
#pragma once

#include "web/Text.h"

#include <atomic>
#include <memory>

enum FetchMethod : int { kGet = 0, kPost = 1, kHead = 2 };

// Parameters, in order (all but `url` may be left out):
//  url              "http://" or "https://" URL; the host is found after the
//                   first "http://" or "https://" in it, so a stray quote in
//                   front of the scheme does no harm (the text then counts as
//                   plain http).
//  method           0 GET, 1 POST, 2 HEAD; any other value is GET.
//  postText         body for POST and HEAD when `postBytes` is empty.
//  cookies          null: not supplied. Supplied (even empty): cookie mode — no
//                   automatic cookie handling, a "Cookie:" line when non-empty,
//                   and on return the text merged with the received cookies.
//  receivedCookies  out: the response's cookies, "name=value; name=value".
//  requestHeaders   in/out: extra CRLF-separated header lines; on return the
//                   completed header text that was sent (defaults added).
//  responseHeaders  out: the final response's raw header block, one CRLF line
//                   each and an empty line at the end; 5000 spaces when the
//                   block does not fit in 5000 bytes or no response came.
//  noRedirect       true: a redirect response is returned, not followed.
//  postBytes        in/out: body as bytes; when empty and the method is not
//                   GET it is filled with the bytes of `postText`.
//  proxy            "host:port" of an HTTP proxy; empty for a direct connection.
// Result: the complete response body; empty on failure.
Bytes InetFetch(const Text& url, int method = kGet, const Text& postText = {},
                Text* cookies = nullptr, Text* receivedCookies = nullptr,
                Text* requestHeaders = nullptr, Text* responseHeaders = nullptr,
                bool noRedirect = false, Bytes* postBytes = nullptr, const Text& proxy = {});

// The program-wide request time-outs, in milliseconds. Changing them affects
// calls that start afterwards.
struct FetchTimeouts {
    int connectMs = 30000;
    int stallMs = 30000;
};
void SetFetchTimeouts(const FetchTimeouts& timeouts);
FetchTimeouts GetFetchTimeouts();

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

    struct Waiters;  // the requests to wake; private to the request routine

private:
    friend class FetchCancelScope;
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
