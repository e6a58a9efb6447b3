// The film detail loader in DetailWindow: a film's detail page loaded on a
// worker into the window — title line, detail text, torrent list, then the
// poster — leaving the film's first torrent link and region with the window
// (DetailWindow::loadedFilm) for its later commands.
//
// A run starts by emptying the torrent list and the poster, with "正在载入…"
// in the list and the torrent commands off (DetailWindow::showLoading); then
// it writes the window in these steps: the loaded film's first torrent
// link and region, the title line and the seven lines of the detail text
// with the caret after the first character (one step); the torrent list
// emptied, given rows of 25 pixels and filled, the torrent commands back on
// (one step); the poster once
// its request returns and the image is decoded off the window thread (none
// when the request or the image fails). A torrent list filled to its row
// limit ends the run there (the list says that rows were left out; no
// poster). With no film selected or a failed
// request every field reads empty; a failed request shows why in the torrent
// list's empty area.
#pragma once

#include "app/lists/ReportList.h"
#include "catalogue/pages/DetailPage.h"
#include "text/Text.h"

#include <QObject>

#include <vector>

class DetailWindow;
class WindowRun;

// The columns of 超级列表框_下载列表: the row number (hidden), the link's title
// under the tip header, the never-written download part (hidden), and the
// torrent's id and uhash (hidden), which the torrent download posts; then what
// the title says of the file (TorrentTraits.h): resolution, source, video
// codec, HDR and size ("15.19 GB"), with the size in bytes (hidden) that the
// size column sorts by. A title that names none of them leaves them empty.
enum TorrentListColumns : int {
    kTorrentNumber = 0,
    kTorrentTitle = 1,
    kTorrentPart = 2,
    kTorrentId = 3,
    kTorrentUhash = 4,
    kTorrentResolution = 5,
    kTorrentSource = 6,
    kTorrentCodec = 7,
    kTorrentHdr = 8,
    kTorrentSize = 9,
    kTorrentBytes = 10,
};

// The cells of a torrent's row, from its title on (TorrentListColumns).
std::vector<Text> TorrentRowCells(const TorrentRow& torrent);

// Headers and widths of TorrentListColumns, for creating the list.
std::vector<ListColumn> TorrentListLayout();

// Owned by DetailWindow. Window thread only.
class FilmDetailRun : public QObject {
    Q_OBJECT
public:
    explicit FilmDetailRun(DetailWindow* window);

    // Starts a run for the detail page `filmUrl` (empty when no film is
    // selected) on a worker. The new run supersedes an older one: its request
    // in flight is cancelled and it writes nothing more, so two films never
    // mix in the window. Posters are kept in the application object's poster
    // folder as it reads now.
    void start(const Text& filmUrl);
    // Ends the running request at once (the window is closing); nothing more
    // is written.
    void cancel();

private:
    DetailWindow* window_;
    WindowRun* run_;
};
