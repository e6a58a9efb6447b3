/*
 * Keeps the program-wide fetch time limits behind one mutex, so any thread may set or read them;
 * each limit set is raised to at least 1 ms.
 */
#include "net/InetFetch.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex g_mutex;
FetchTimeouts g_timeouts;
}  // namespace

void SetFetchTimeouts(const FetchTimeouts& timeouts)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timeouts.connectMs = std::max(1, timeouts.connectMs);
    g_timeouts.stallMs = std::max(1, timeouts.stallMs);
    g_timeouts.totalMs = std::max(1, timeouts.totalMs);
}

FetchTimeouts GetFetchTimeouts()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A copy taken under the lock, so the caller gets all three limits from one set.
    return g_timeouts;
}
