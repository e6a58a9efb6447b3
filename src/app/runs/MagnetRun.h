// "复制磁力链接" of DetailWindow's torrent list: the selected torrent fetched
// into memory through the catalogue's download form, checked as the download
// checks it, and its magnet link put on the clipboard. No file is written and
// no dialog asks for one.
//
// The command, on the window thread:
//  - while a run is under way: does nothing (one at a time);
//  - an empty torrent list: returns silently;
//  - rows but none selected: notice 6 (modal);
//  - a row that names no torrent (IsTorrentRow): notice 10 "这一行不是种子文件"
//    (modal), no request;
//  - else the selected row's id and uhash go to a run on a worker.
// Once the run has ended, on the window thread:
//  - an answer that is not a torrent file (a failed request, an error page):
//    notice 7 (modal) with the reason, the clipboard left as it was;
//  - otherwise the link replaces the clipboard's text and a short tip near
//    the list says so.
// Closing the window cancels the running request, and nothing reaches the
// clipboard.
#pragma once

#include <QObject>
#include <QString>

#include <string>

class DetailWindow;
class WindowRun;

// Owned by DetailWindow. Window thread only.
class MagnetRun : public QObject {
    Q_OBJECT
public:
    explicit MagnetRun(DetailWindow* window);

    // The command (the popup menu's "复制磁力链接").
    void start();
    bool running() const;
    // Ends the running request at once (the window is closing); nothing follows.
    void cancel();

private:
    void ended();

    DetailWindow* window_;
    WindowRun* run_;
    // What the newest run came to; written by its last step.
    bool done_ = false;
    std::string link_;  // empty when the fetch failed
    QString reason_;    // why it failed
};
