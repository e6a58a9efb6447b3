// The program's kept connections: one deliberate, thread-safe object that
// every request routine shares, so that calls to the same site skip the TCP
// and TLS set-up that a new connection costs (a round trip or three on a
// real link).
//
// How: libcurl keeps an open connection in the multi handle that ran its
// transfer. This object keeps idle multi handles per origin (scheme, host and
// port of a call's first address) and lends one to a call at a time, so a
// handle, its connection cache and its name cache are only ever used by one
// thread at once (libcurl does not support one connection cache used by
// concurrent threads). At most kPerOrigin handles exist per origin, each
// holding at most one connection: a call that finds all of them lent waits
// for one. TLS sessions go into one share handle (its documented thread-safe
// use, with a lock), so a new connection to a known site resumes its session.
//
// An https site is different: whether it speaks HTTP/2 is only known once a
// connection stands, and then its calls should share that one connection.
// Calls to an https site therefore run in the site's FetchSharedSite, one
// multi handle driven by a thread of its own, which holds up to six HTTP/1.1
// connections or one HTTP/2 connection for all calls at once.
//
// Nothing else is shared: every call has its own easy handle, so cookies,
// header lines and credentials never pass from one call to another. A
// transfer that did not end cleanly (cancelled, stalled, cut off, over its
// size limit) leaves its connection closed, never reused.
//
// Not part of the program's interface; RunFetch uses it.
#pragma once

#include <curl/curl.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FetchCancel;
class FetchSharedSite;

class FetchConnections {
public:
    static constexpr int kPerOrigin = 6;        // as browsers do
    static constexpr size_t kIdleLimit = 48;    // idle handles kept over all origins
    static constexpr size_t kSharedLimit = 16;  // https sites whose connections are kept

    // The one program-wide object (never destroyed: requests may still run on
    // other threads while the program ends).
    static FetchConnections& instance();

    // A multi handle for a call to `origin`, waiting while kPerOrigin are lent
    // for it. Null when `token` is cancelled while waiting, when `waitMs` runs
    // out, or when libcurl cannot make one. With keeping switched off, a fresh
    // handle that give() then closes.
    CURLM* take(const std::string& origin, const FetchCancel* token, long waitMs);

    // Takes back a handle lent for `origin`; no easy handle may be in it.
    void give(const std::string& origin, CURLM* multi);

    // The shared connections of the https site `origin`, made at first use;
    // null while keeping is switched off (or when libcurl cannot make them).
    std::shared_ptr<FetchSharedSite> shared(const std::string& origin);

    // The share handle for TLS sessions, for every easy handle of a kept call;
    // null while keeping is switched off.
    CURLSH* sessions();

    // Off: every call opens and closes its own connection, and no TLS session
    // is resumed (for measuring what keeping saves). On by default.
    void setKeep(bool keep);
    bool keep();

private:
    FetchConnections();

    struct Origin {
        int lent = 0;
        std::vector<CURLM*> idle;  // most recently given last
    };

    std::mutex mutex_;
    std::condition_variable returned_;
    std::map<std::string, Origin> origins_;
    std::vector<std::string> idleOrder_;  // origin of each idle handle, oldest first
    std::map<std::string, std::shared_ptr<FetchSharedSite>> shared_;
    std::vector<std::string> sharedOrder_;  // least recently used first
    bool keep_ = true;
    CURLSH* share_ = nullptr;  // TLS sessions; its locks are its own
};
