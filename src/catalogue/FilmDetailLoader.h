// The film detail loader: loads the detail page of the film selected on
// MainWindow's current page into DetailWindow — title line, detail text,
// poster, torrent list — and leaves CurrentFilm behind.
//
// A run writes the window step by step in this order: CurrentFilm's first
// torrent link; the detail text emptied; CurrentFilm's region; the title line;
// the seven lines of the detail text in one operation with the caret after the
// first character; the poster once its fetch returns (none when the fetch or the
// image fails); then the torrent list emptied, given rows of 25 pixels and
// filled one row per link of the page. With no row selected or a failed fetch
// every field reads empty: labels alone, no picture, no rows, CurrentFilm empty.
#pragma once

#include "app/ReportList.h"

#include <vector>

class DetailWindow;

// The columns of 超级列表框_下载列表: the row number (hidden), the link's title
// under the tip header, the never-written download part (hidden), and the
// torrent's id and uhash (hidden), which the torrent download posts.
enum TorrentListColumns : int {
    kTorrentNumber = 0,
    kTorrentTitle = 1,
    kTorrentPart = 2,
    kTorrentId = 3,
    kTorrentUhash = 4,
};

// Headers and widths of TorrentListColumns, for creating the list.
const std::vector<ListColumn>& TorrentListLayout();

// Window thread. Starts a run for `window` on a worker thread. The new run
// supersedes every older one: an older run's request in flight is cancelled and
// it writes nothing more, so two films never mix in the window. A run whose
// window is gone ends without effect.
void StartFilmDetailLoader(DetailWindow* window);

// Window thread. Ends the request of the run writing to `window` at once (the
// window is closing); does nothing when no run writes to it.
void StopFilmDetailLoader(const DetailWindow* window);
