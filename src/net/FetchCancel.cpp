/*
 * Implements cancel switches that form a tree. Cancelling one sets its flag, wakes every libcurl
 * multi handle registered under it, and then cancels each linked child that still exists. All
 * state lives in the Waiters block under its mutex. Because add() and link() check the flag under
 * that same lock, a request or child arriving after cancel() is refused or cancelled at once.
 * FetchCancelScope makes a token the thread's current one and restores the previous token when
 * destroyed, so scopes must nest.
 */
#include "net/FetchCancelWaiters.h"

#include <algorithm>

bool FetchCancel::Waiters::add(CURLM* multi)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (cancelled.load())
        return false;
    multis.push_back(multi);
    return true;
}

void FetchCancel::Waiters::remove(CURLM* multi)
{
    std::lock_guard<std::mutex> lock(mutex);
    multis.erase(std::remove(multis.begin(), multis.end(), multi), multis.end());
}

FetchCancel::FetchCancel() : waiters_(std::make_unique<Waiters>()) {}

FetchCancel::~FetchCancel() = default;

void FetchCancel::cancel()
{
    std::vector<std::weak_ptr<FetchCancel>> children;
    {
        // The flag is set under the lock so that add() and link() either see
        // it or are woken here.
        std::lock_guard<std::mutex> lock(waiters_->mutex);
        waiters_->cancelled.store(true);
        for (CURLM* multi : waiters_->multis)
            curl_multi_wakeup(multi);
        // Swapping empties the child list, so a second cancel() finds no children left to walk.
        children.swap(waiters_->children);
    }
    // Outside the lock: a child may be linked to further switches.
    for (const auto& weak : children)
        if (auto child = weak.lock())
            child->cancel();
}

void FetchCancel::link(const std::shared_ptr<FetchCancel>& child)
{
    {
        std::lock_guard<std::mutex> lock(waiters_->mutex);
        if (!waiters_->cancelled.load()) {
            waiters_->children.push_back(child);
            return;
        }
    }
    child->cancel();
}

void FetchCancel::unlink(const FetchCancel* child)
{
    std::lock_guard<std::mutex> lock(waiters_->mutex);
    auto& c = waiters_->children;
    c.erase(std::remove_if(c.begin(), c.end(),
                           [child](const std::weak_ptr<FetchCancel>& w) {
                               auto p = w.lock();
                               // Expired children are purged along with the one named.
                               return !p || p.get() == child;
                           }),
            c.end());
}

bool FetchCancel::cancelled() const
{
    return waiters_->cancelled.load();
}

namespace {
thread_local std::shared_ptr<FetchCancel> t_current;
}

FetchCancelScope::FetchCancelScope(std::shared_ptr<FetchCancel> token) : previous_(std::move(t_current))
{
    t_current = std::move(token);
}

FetchCancelScope::~FetchCancelScope()
{
    t_current = std::move(previous_);
}

std::shared_ptr<FetchCancel> FetchCancelScope::current()
{
    return t_current;
}
