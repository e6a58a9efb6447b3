/*
 * Implements the cancel token. Waiters keeps the multi handles of requests in flight behind a
 * mutex. cancel() sets the shared flag and wakes each of those handles. FetchCancelScope keeps the
 * calling thread's token in a thread-local and restores the previous one when it ends, so scopes
 * nest.
 */
#include "web/FetchCancelWaiters.h"

#include <algorithm>

bool FetchCancel::Waiters::add(CURLM* multi) {
    std::lock_guard<std::mutex> lock(mutex);
    // A request that arrives after cancel is refused, because no later wakeup would reach it; the
    // caller then returns without transferring.
    if (cancelled.load()) return false;
    multis.push_back(multi);
    return true;
}

void FetchCancel::Waiters::remove(CURLM* multi) {
    std::lock_guard<std::mutex> lock(mutex);
    multis.erase(std::remove(multis.begin(), multis.end(), multi), multis.end());
}

FetchCancel::FetchCancel() : waiters_(std::make_unique<Waiters>()) {}

FetchCancel::~FetchCancel() = default;

void FetchCancel::cancel() {
    // The flag is set under the lock so that add() either sees it or its
    // request is woken here.
    std::lock_guard<std::mutex> lock(waiters_->mutex);
    waiters_->cancelled.store(true);
    for (CURLM* multi : waiters_->multis) curl_multi_wakeup(multi);
}

bool FetchCancel::cancelled() const { return waiters_->cancelled.load(); }

namespace {
thread_local std::shared_ptr<FetchCancel> t_current;
}

// The old binding moves into previous_ before the new token is installed.
FetchCancelScope::FetchCancelScope(std::shared_ptr<FetchCancel> token) : previous_(std::move(t_current)) {
    t_current = std::move(token);
}

FetchCancelScope::~FetchCancelScope() { t_current = std::move(previous_); }

std::shared_ptr<FetchCancel> FetchCancelScope::current() { return t_current; }
