// The torrent files the demo site hands out: small, valid single-file torrents
// (bencoded), made from an entry of the demo catalogue. Pure; any thread.
#pragma once

#include "demo/DemoCatalogue.h"
#include "text/Text.h"

// The same entry always gives the same bytes. The piece hashes are made up
// (there is no content behind them); everything else is a well-formed torrent:
// announce, comment, created by, creation date, and info with length, name,
// piece length and pieces, keys in sorted order.
Bytes BuildDemoTorrent(const DemoTorrentEntry& entry);
