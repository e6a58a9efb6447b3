// Magnet links for the catalogue's torrents: the torrent file fetched into
// memory and checked as the download checks it, then described by a link
// instead of saved.
#pragma once

#include "catalogue/LoadFailure.h"

#include <string>

// The magnet link of a torrent file: "magnet:?xt=urn:btih:" + the info-hash
// (and "urn:btmh:" for a v2 torrent), "dn=" the torrent's name and "tr=" each
// of its trackers, percent-encoded; an ASCII string. Empty when `torrent` is
// not a usable torrent file (IsTorrentFile). Pure; any thread.
std::string MagnetLinkOf(const Bytes& torrent);

struct MagnetFetch {
    std::string link;     // the magnet link; empty on failure
    LoadFailure failure;  // why there is none, as for FetchTorrent
};

// Any thread; blocking; cancelled like FetchTorrent (the result is then a
// failure). FetchTorrent for the torrent `id`/`uhash`, then MagnetLinkOf;
// nothing is written anywhere.
MagnetFetch FetchMagnetLink(const Text& catalogueHost, const Text& id, const Text& uhash);
