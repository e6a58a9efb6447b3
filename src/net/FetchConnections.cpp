#include "net/FetchConnections.h"

#include "net/FetchSharedSite.h"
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

std::shared_ptr<FetchSharedSite> FetchConnections::shared(const std::string& origin)
{
    std::vector<std::shared_ptr<FetchSharedSite>> dropped;  // closed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    if (!keep_)
        return nullptr;
    sharedOrder_.erase(std::remove(sharedOrder_.begin(), sharedOrder_.end(), origin), sharedOrder_.end());
    std::shared_ptr<FetchSharedSite>& site = shared_[origin];
    if (!site)
        site = FetchSharedSite::make();
    if (!site) {
        shared_.erase(origin);
        return nullptr;
    }
    sharedOrder_.push_back(origin);
    // Past the limit, the least recently used sites that no call is using
    // close their connections.
    for (auto it = sharedOrder_.begin(); shared_.size() > kSharedLimit && it != sharedOrder_.end();) {
        auto found = shared_.find(*it);
        if (found->second.use_count() == 1) {
            dropped.push_back(std::move(found->second));
            shared_.erase(found);
            it = sharedOrder_.erase(it);
        } else {
            ++it;
        }
    }
    return site;
}

CURLSH* FetchConnections::sessions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keep_ ? share_ : nullptr;
}

void FetchConnections::setKeep(bool keep)
{
    std::vector<CURLM*> dropped;
    std::vector<std::shared_ptr<FetchSharedSite>> droppedSites;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keep_ = keep;
        if (!keep) {
            for (auto& [name, o] : origins_) {
                dropped.insert(dropped.end(), o.idle.begin(), o.idle.end());
                o.idle.clear();
            }
            idleOrder_.clear();
            for (auto& [name, site] : shared_)
                droppedSites.push_back(std::move(site));
            shared_.clear();
            sharedOrder_.clear();
        }
    }
    for (CURLM* m : dropped)
        curl_multi_cleanup(m);
    // A site that a call still uses closes once that call ends.
    droppedSites.clear();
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
