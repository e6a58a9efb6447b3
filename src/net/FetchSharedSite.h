// One https site's connections, shared by every call to it at once: one multi
// handle, driven by one thread of its own, runs the transfers of all calls.
// When the site speaks HTTP/2, concurrent calls are streams over one
// connection (each transfer waits for the first connection to say whether it
// multiplexes, rather than opening one of its own: until a site's first
// answer says what it speaks, further calls wait); when it speaks only
// HTTP/1.1, up to kPerSite connections carry one transfer each and further
// transfers queue for them.
//
// A call hands in its own easy handle hop by hop and blocks until the hop
// ends; the handle's callbacks run on the site's thread meanwhile. The call's
// cancel switch wakes the thread, which ends that transfer alone: an HTTP/2
// stream is reset and the connection carries on, an HTTP/1.1 connection left
// half-read is closed. Stall and total limits are watched per transfer.
// A stream that has been quiet for a while is nudged, so that an answer
// already read off the connection is not left waiting (see nudgeQuiet).
//
// The thread runs while there is work and a short while after; the handle
// and its idle connections outlive it until the site is dropped.
//
// Not part of the program's interface; RunFetch uses it through
// FetchConnections.
#pragma once

#include "net/FetchStallWatch.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class FetchCancel;

class FetchSharedSite : public std::enable_shared_from_this<FetchSharedSite> {
public:
    static constexpr long kPerSite = 6;  // HTTP/1.1 connections, as browsers do

    // Null when libcurl cannot make the handle.
    static std::shared_ptr<FetchSharedSite> make();
    ~FetchSharedSite();
    FetchSharedSite(const FetchSharedSite&) = delete;
    FetchSharedSite& operator=(const FetchSharedSite&) = delete;

    // The handle a cancel switch wakes; valid while this object lives.
    CURLM* multi() const { return multi_; }

    struct Hop {
        CURL* easy = nullptr;
        const FetchCancel* token = nullptr;
        FetchStallWatch* stall = nullptr;                // touched only by the site's thread while the hop runs
        std::chrono::steady_clock::time_point deadline;  // the call's total limit, queueing included
        // Set by the site's thread:
        bool aborted = false;  // cancelled
        bool stalled = false;  // the stall limit ran out
        bool done = false;
        CURLcode result = CURLE_OK;
        // The site's thread's own: when the hop was last seen to move and
        // when it is next nudged if it stays quiet (see nudgeQuiet).
        std::chrono::steady_clock::time_point quietSince, nudgeAt;
        long nudgeAfterMs = 0;
    };

    // Runs one hop of `hop.easy` to its end, an abort, a stall or the
    // deadline (then CURLE_OPERATION_TIMEDOUT); blocks the calling thread.
    // The easy handle is out of the multi handle again when this returns.
    void run(Hop& hop);

private:
    FetchSharedSite() = default;
    void drive();
    // These run on the site's thread.
    void start(Hop* hop);                    // into the multi handle
    void end(Hop* hop, CURLcode result);     // out of it (or of held_), and tell its caller
    void finish(Hop* hop, CURLcode result);  // tell the caller
    void learn();                            // what the probe's answer says the site speaks
    void release();                          // starts held hops once that is known
    void nudgeQuiet(std::chrono::steady_clock::time_point now);

    enum class Protocol { Unknown, Multiplexed, Single };

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::condition_variable work_;   // the thread waits here for hops when idle
    std::condition_variable ended_;  // callers wait here for their hop
    std::vector<Hop*> inbox_;        // handed in, not yet added to the multi handle
    bool driving_ = false;           // a thread runs drive()
    // Owned by the driving thread:
    std::vector<Hop*> active_;  // in the multi handle
    std::vector<Hop*> held_;    // waiting for the first answer to say what the site speaks
    Hop* probe_ = nullptr;      // that first hop, while it runs
    Protocol protocol_ = Protocol::Unknown;
};
