/*
 * Keeps one process-wide CA bundle path behind a mutex, so any thread may set or read it.
 */
#include "net/InetFetch.h"

#include <mutex>

namespace {
std::mutex g_mutex;
Text g_caBundle;
}  // namespace

void SetFetchCaBundle(const Text& pemPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caBundle = pemPath;
}

Text GetFetchCaBundle()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_caBundle;
}
