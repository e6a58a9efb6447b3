// The two texts about the loaded film that the film detail loader leaves
// behind for the detail window's later commands:
//  firstTorrentLink  address of the first torrent link of the detail page
//                    (site-relative; carries "id=" + digits for a torrent),
//                    read by the review loader;
//  region            the first region the page names, such as "美国", read by
//                    the subtitle button.
// Both are empty until the first run and empty when a page does not yield them.
//
// Any thread: reads and writes are guarded, and readers get copies.
#pragma once

#include "text/Text.h"

namespace CurrentFilm {

Text firstTorrentLink();
Text region();

// Written by the film detail loader only.
void setFirstTorrentLink(const Text& link);
void setRegion(const Text& region);

} // namespace CurrentFilm

// Exit routine: releases both texts (they read as empty afterwards).
void ReleaseCurrentFilm();
