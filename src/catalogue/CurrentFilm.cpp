/*
 * Holds the two texts behind one mutex shared by all accessors and the release routine. Each
 * getter returns a copy taken under the lock, so a reader never sees a value half-written by the
 * loader.
 */
#include "catalogue/CurrentFilm.h"

#include <mutex>

namespace {
std::mutex g_lock;
Text g_firstTorrentLink;
Text g_region;
}

namespace CurrentFilm {

Text firstTorrentLink()
{
    std::lock_guard lock(g_lock);
    return g_firstTorrentLink;
}

Text region()
{
    std::lock_guard lock(g_lock);
    return g_region;
}

void setFirstTorrentLink(const Text& link)
{
    std::lock_guard lock(g_lock);
    g_firstTorrentLink = link;
}

void setRegion(const Text& region)
{
    std::lock_guard lock(g_lock);
    g_region = region;
}

} // namespace CurrentFilm

void ReleaseCurrentFilm()
{
    std::lock_guard lock(g_lock);
    Text().swap(g_firstTorrentLink);
    Text().swap(g_region);
}
