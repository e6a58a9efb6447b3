// The film detail loader in DetailWindow: the film selected on MainWindow's
// current page, loaded on a worker into the window — title line, detail
// text, torrent list, then the poster — leaving CurrentFilm behind.
//
// A run writes the window in these steps: CurrentFilm's first torrent link and
// region, the title line and the seven lines of the detail text with the
// caret after the first character (one step); the torrent list emptied, given
// rows of 25 pixels and filled (one step); the poster once its request
// returns and the image is decoded off the window thread (none when the
// request or the image fails). A torrent list filled to its row limit ends the
// run there (the list says that rows were left out; no poster). With no row
// selected or a failed request every field reads empty; a failed request shows
// why in the torrent list's empty area.
#pragma once

#include "app/ReportList.h"

#include <QString>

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

// Where the detail window keeps posters between runs (the desktop's cache
// folder, set at start-up); empty (the default) keeps none. Any thread.
void SetPosterCacheFolder(const QString& folder);
QString PosterCacheFolder();

// Window thread. Starts a run for `window` on a worker thread. The new run
// supersedes every older one: an older run's request in flight is cancelled and
// it writes nothing more, so two films never mix in the window. A run whose
// window is gone ends without effect.
void StartFilmDetailLoader(DetailWindow* window);

// Window thread. Ends the request of the run writing to `window` at once (the
// window is closing); does nothing when no run writes to it.
void StopFilmDetailLoader(const DetailWindow* window);
