#include "net/FetchSharedSite.h"

#include "net/InetFetch.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kPollMs = 1000;
// A quiet stream is nudged after this long, then after twice as long each
// time it stays quiet, up to the last figure.
constexpr long kFirstNudgeMs = 20;
constexpr long kLastNudgeMs = 1000;
// How long the site's thread waits for more work before it ends.
constexpr auto kLinger = std::chrono::seconds(2);

long MsUntil(Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return std::max<long>(0, static_cast<long>(left));
}

// Body bytes that moved in either direction keep the hop from stalling (the
// upload of a request body has no callback of its own).
struct Progress {
    FetchStallWatch* stall = nullptr;
    curl_off_t down = 0, up = 0;
};

int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto& p = *static_cast<Progress*>(user);
    if (down != p.down || up != p.up) {
        p.down = down;
        p.up = up;
        p.stall->moved();
    }
    return 0;
}

}  // namespace

std::shared_ptr<FetchSharedSite> FetchSharedSite::make()
{
    std::shared_ptr<FetchSharedSite> site(new FetchSharedSite);
    site->multi_ = curl_multi_init();
    if (!site->multi_)
        return nullptr;
    bool ok = curl_multi_setopt(site->multi_, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX)) == CURLM_OK;
    ok &= curl_multi_setopt(site->multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kPerSite) == CURLM_OK;
    ok &= curl_multi_setopt(site->multi_, CURLMOPT_MAXCONNECTS, kPerSite) == CURLM_OK;
    return ok ? site : nullptr;
}

FetchSharedSite::~FetchSharedSite()
{
    if (multi_)
        curl_multi_cleanup(multi_);
}

void FetchSharedSite::run(Hop& hop)
{
    hop.done = hop.aborted = hop.stalled = false;
    hop.result = CURLE_OK;
    Progress progress{hop.stall};
    // Wait for a connection that may multiplex instead of opening another.
    bool ok = curl_easy_setopt(hop.easy, CURLOPT_PIPEWAIT, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(hop.easy, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
    ok &= curl_easy_setopt(hop.easy, CURLOPT_XFERINFODATA, &progress) == CURLE_OK;
    ok &= curl_easy_setopt(hop.easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (!ok) {
        hop.done = true;
        hop.result = CURLE_FAILED_INIT;
        return;
    }

    std::unique_lock<std::mutex> lock(mutex_);
    inbox_.push_back(&hop);
    if (driving_) {
        curl_multi_wakeup(multi_);
        work_.notify_one();
    } else {
        try {
            std::thread([self = shared_from_this()] { self->drive(); }).detach();
            driving_ = true;
        } catch (const std::system_error&) {
            inbox_.pop_back();
            hop.done = true;
            hop.result = CURLE_FAILED_INIT;
            return;
        }
    }
    ended_.wait(lock, [&hop] { return hop.done; });
    lock.unlock();
    curl_easy_setopt(hop.easy, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(hop.easy, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
}

void FetchSharedSite::finish(Hop* hop, CURLcode result)
{
    curl_multi_remove_handle(multi_, hop->easy);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hop->result = result;
        hop->done = true;
    }
    ended_.notify_all();
}

void FetchSharedSite::start(Hop* hop)
{
    if (curl_multi_add_handle(multi_, hop->easy) == CURLM_OK)
        active_.push_back(hop);
    else
        end(hop, CURLE_FAILED_INIT);
}

void FetchSharedSite::end(Hop* hop, CURLcode result)
{
    active_.erase(std::remove(active_.begin(), active_.end(), hop), active_.end());
    held_.erase(std::remove(held_.begin(), held_.end(), hop), held_.end());
    if (hop == probe_) {
        learn();
        probe_ = nullptr;
    }
    finish(hop, result);
}

void FetchSharedSite::learn()
{
    long version = 0;
    if (curl_easy_getinfo(probe_->easy, CURLINFO_HTTP_VERSION, &version) == CURLE_OK && version != 0)
        protocol_ = version >= CURL_HTTP_VERSION_2_0 ? Protocol::Multiplexed : Protocol::Single;
}

// libcurl lets transfers that wait for a connection to multiplex go one at a
// time, each time another transfer ends; held back here until the first
// answer says what the site speaks, they all start together instead.
void FetchSharedSite::release()
{
    if (probe_) {
        learn();
        if (protocol_ == Protocol::Unknown)
            return;
        probe_ = nullptr;
    }
    while (!held_.empty() && !probe_) {
        Hop* hop = held_.front();
        held_.erase(held_.begin());
        if (protocol_ == Protocol::Unknown)
            probe_ = hop;
        start(hop);
    }
}

// Over HTTP/2, libcurl reads the connection for whichever stream it serves
// and keeps frames of other streams for them; such a stream reads its share
// only once the connection has something new to read, which at the end of
// the answers it never has, and the call would wait for its stall limit. So a
// stream that has moved nothing for a while is paused and at once unpaused,
// which makes libcurl hand it what it holds for it; a stream that is merely
// waiting for the site costs a few such nudges, fewer as it waits longer.
void FetchSharedSite::nudgeQuiet(Clock::time_point now)
{
    if (protocol_ != Protocol::Multiplexed)
        return;
    for (Hop* hop : active_) {
        if (!hop->stall->armed)
            continue;
        if (hop->nudgeAfterMs == 0 || hop->stall->last != hop->quietSince) {
            hop->quietSince = hop->stall->last;
            hop->nudgeAfterMs = kFirstNudgeMs;
            hop->nudgeAt = hop->quietSince + std::chrono::milliseconds(kFirstNudgeMs);
        }
        if (now < hop->nudgeAt)
            continue;
        curl_easy_pause(hop->easy, CURLPAUSE_RECV);
        curl_easy_pause(hop->easy, CURLPAUSE_CONT);
        hop->nudgeAfterMs = std::min(hop->nudgeAfterMs * 2, kLastNudgeMs);
        hop->nudgeAt = now + std::chrono::milliseconds(hop->nudgeAfterMs);
    }
}

void FetchSharedSite::drive()
{
    bool activity = false;  // the last wait saw an event on a connection
    for (;;) {
        std::vector<Hop*> arrived;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (active_.empty() && held_.empty() && inbox_.empty())
                work_.wait_for(lock, kLinger, [this] { return !inbox_.empty(); });
            if (active_.empty() && held_.empty() && inbox_.empty()) {
                driving_ = false;
                return;
            }
            arrived.swap(inbox_);
        }
        for (Hop* hop : arrived) {
            if (protocol_ == Protocol::Unknown)
                held_.push_back(hop);
            else
                start(hop);
        }
        release();

        // Ends the hops, started or held, that `ended` picks, each with the
        // result it gives.
        auto sweep = [this](auto ended) {
            std::vector<std::pair<Hop*, CURLcode>> ending;
            for (const auto* list : {&active_, &held_})
                for (Hop* hop : *list)
                    if (const CURLcode result = ended(*hop); result != CURLE_OK)
                        ending.emplace_back(hop, result);
            for (const auto& [hop, result] : ending)
                end(hop, result);
        };
        sweep([](Hop& hop) {
            if (!hop.token || !hop.token->cancelled())
                return CURLE_OK;
            hop.aborted = true;
            return CURLE_ABORTED_BY_CALLBACK;
        });

        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            sweep([](Hop&) { return CURLE_FAILED_INIT; });
            continue;
        }
        // An event means bytes came or could go out, also in the middle of a
        // header line, where no callback sees them. With one transfer running
        // they were its own.
        if (activity && active_.size() == 1)
            active_.front()->stall->moved();
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto it = std::find_if(active_.begin(), active_.end(),
                                         [message](Hop* hop) { return hop->easy == message->easy_handle; });
            if (it != active_.end())
                end(*it, message->data.result);
        }
        const auto now = Clock::now();
        sweep([now](Hop& hop) {
            if (hop.stall->armed && hop.stall->leftMs() == 0) {
                hop.stalled = true;
                return CURLE_OPERATION_TIMEDOUT;
            }
            // A transfer held or queued for a connection is not timed by libcurl.
            return now >= hop.deadline ? CURLE_OPERATION_TIMEDOUT : CURLE_OK;
        });
        release();
        if (active_.empty()) {
            activity = false;
            continue;
        }
        nudgeQuiet(now);

        // Sleeps until network activity, libcurl's own timers, the nearest
        // stall or total limit, a new hop or a cancel switch (both wake it).
        long waitMs = kPollMs;
        for (const auto* list : {&active_, &held_})
            for (const Hop* hop : *list) {
                if (hop->stall->armed)
                    waitMs = std::min(waitMs, hop->stall->leftMs());
                if (hop->nudgeAfterMs > 0)
                    waitMs = std::min(waitMs, MsUntil(hop->nudgeAt));
                waitMs = std::min(waitMs, MsUntil(hop->deadline));
            }
        int events = 0;
        if (curl_multi_poll(multi_, nullptr, 0, static_cast<int>(waitMs), &events) != CURLM_OK) {
            sweep([](Hop&) { return CURLE_FAILED_INIT; });
            continue;
        }
        activity = events > 0;
    }
}
