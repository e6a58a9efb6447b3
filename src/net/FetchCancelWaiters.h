// Inside of FetchCancel, shared by the cancel switch and the request routine:
// the requests in flight under one token, each woken when the token is
// cancelled. Not part of the program's interface.
#pragma once

#include "net/InetFetch.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct FetchCancel::Waiters {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::vector<CURLM*> multis;
    std::vector<std::weak_ptr<FetchCancel>> children;

    // Registers a request about to run; false (nothing registered) when the
    // token is already cancelled, so the request must not start.
    bool add(CURLM* multi);
    // Must be called before `multi` is cleaned up; after it returns, cancel()
    // no longer touches `multi`.
    void remove(CURLM* multi);
};

struct FetchCancelAccess {
    static FetchCancel::Waiters& waiters(FetchCancel& token) { return *token.waiters_; }
};
