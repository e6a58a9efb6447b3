#include "net/FetchConnections.h"

#include "net/InetFetch.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// How often a call waiting for a free handle looks at its cancel switch.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// libcurl asks for one lock per kind of data it shares (and one for the share
// handle itself); each kind gets a mutex of its own.
struct ShareLocks {
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    static_cast<ShareLocks*>(user)->locks.at(static_cast<size_t>(data)).lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user)
{
    static_cast<ShareLocks*>(user)->locks.at(static_cast<size_t>(data)).unlock();
}

CURLM* NewMulti()
{
    CURLM* multi = curl_multi_init();
    // One connection per handle: the handle is lent to one call at a time,
    // and the per-origin limit counts handles.
    if (multi && curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return nullptr;
    }
    return multi;
}

}  // namespace

FetchConnections& FetchConnections::instance()
{
    static FetchConnections* const connections = new FetchConnections;
    return *connections;
}

FetchConnections::FetchConnections()
{
    static ShareLocks* const locks = new ShareLocks;
    share_ = curl_share_init();
    if (share_ && (curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, LockShare) != CURLSHE_OK ||
                   curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, UnlockShare) != CURLSHE_OK ||
                   curl_share_setopt(share_, CURLSHOPT_USERDATA, locks) != CURLSHE_OK ||
                   curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK)) {
        curl_share_cleanup(share_);
        share_ = nullptr;
    }
}

CURLM* FetchConnections::take(const std::string& origin, const FetchCancel* token, long waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0L, waitMs));
    std::unique_lock<std::mutex> lock(mutex_);
    Origin& o = origins_[origin];
    while (o.lent >= kPerOrigin) {
        if ((token && token->cancelled()) || std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        returned_.wait_for(lock, kWaitSlice);
    }
    CURLM* multi = nullptr;
    if (keep_ && !o.idle.empty()) {
        multi = o.idle.back();
        o.idle.pop_back();
        // Its entry in the age list: the newest of this origin's.
        auto it = std::find(idleOrder_.rbegin(), idleOrder_.rend(), origin);
        if (it != idleOrder_.rend())
            idleOrder_.erase(std::next(it).base());
    } else {
        multi = NewMulti();
    }
    if (multi)
        ++o.lent;
    return multi;
}

void FetchConnections::give(const std::string& origin, CURLM* multi)
{
    CURLM* closing = multi;
    std::vector<CURLM*> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Origin& o = origins_[origin];
        --o.lent;
        if (keep_) {
            o.idle.push_back(multi);
            idleOrder_.push_back(origin);
            closing = nullptr;
            while (idleOrder_.size() > kIdleLimit) {
                Origin& oldest = origins_[idleOrder_.front()];
                dropped.push_back(oldest.idle.front());
                oldest.idle.erase(oldest.idle.begin());
                idleOrder_.erase(idleOrder_.begin());
            }
        }
    }
    returned_.notify_all();
    // Closing a connection may send a TLS close notice: outside the lock.
    if (closing)
        curl_multi_cleanup(closing);
    for (CURLM* m : dropped)
        curl_multi_cleanup(m);
}

CURLSH* FetchConnections::sessions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keep_ ? share_ : nullptr;
}

void FetchConnections::setKeep(bool keep)
{
    std::vector<CURLM*> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keep_ = keep;
        if (!keep) {
            for (auto& [name, o] : origins_) {
                dropped.insert(dropped.end(), o.idle.begin(), o.idle.end());
                o.idle.clear();
            }
            idleOrder_.clear();
        }
    }
    for (CURLM* m : dropped)
        curl_multi_cleanup(m);
}

bool FetchConnections::keep()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keep_;
}

void SetFetchKeepConnections(bool keep)
{
    FetchConnections::instance().setKeep(keep);
}

bool GetFetchKeepConnections()
{
    return FetchConnections::instance().keep();
}
