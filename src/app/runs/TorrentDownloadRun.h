// The torrent download in DetailWindow: posts the catalogue's download form for
// the torrent row selected in the window's list, saves the answer to the file
// the user names in the window's file dialog and, when the setting "下载并打开"
// reads "1", opens the saved file with the desktop's handler for it.
//
// The command, on the window thread:
//  - while a download runs: does nothing (one download at a time);
//  - an empty torrent list: returns silently;
//  - rows but none selected: notice 6 (modal), nothing else;
//  - a row that names no torrent (no id and uhash, IsTorrentRow): notice 10
//    "这一行不是种子文件" (modal), no dialog and no request;
//  - the dialog proposes the film title selected on MainWindow's current page
//    at that moment as a safe file name ending in ".torrent" (FileNameOfTitle),
//    in the user's desktop folder (SaveFolder); the name the user confirms
//    always ends in ".torrent" (AskFileToSave); cancelled: nothing is sent;
//  - the selected row is read again (none any more: notice 6) and its id and
//    uhash, with the chosen path, go to a run on a worker.
// The run posts them as they stand and writes the answer; once it has ended,
// on the window thread:
//  - an answer that is not a torrent file (a failed request, an error page)
//    never touched the chosen file: notice 7 (modal) with the reason;
//  - the file is written completely or not at all, an existing file replaced
//    only by a complete new one; a file that could not be written: notice 8
//    (modal) with the system's reason, nothing opened;
//  - else the window's message says where the file went (SavedFileNote) and
//    the saved file is opened when the setting says so; when no program
//    takes it, the message says so. With a torrent client chosen ("发送到…")
//    the setting reads "下载后发送": the saved torrent is sent to the client
//    instead (ClientSendRun.h), not fetched again.
// Closing the window cancels the running download's request; no notice follows.
#pragma once

#include "library/Library.h"
#include "text/Text.h"

#include <QObject>
#include <QString>

class DetailWindow;
class WindowRun;

// Owned by DetailWindow. Window thread only.
class TorrentDownloadRun : public QObject {
    Q_OBJECT
public:
    explicit TorrentDownloadRun(DetailWindow* window);

    // The command ("下载BT", a double click or Enter on the torrent list).
    void start();
    // True while a download's request or file write is under way.
    bool running() const;
    // Ends the running request at once (the window is closing); nothing follows.
    void cancel();

private:
    void ended();

    // What the newest run came to; written by its last step.
    enum class Outcome { None, Saved, DownloadFailed, SaveFailed };

    DetailWindow* window_;
    WindowRun* run_;
    Outcome outcome_ = Outcome::None;
    QString reason_;         // why the download failed
    QString path_;           // the file the run writes
    DownloadRecord record_;  // what the library keeps of the saved file
    Bytes saved_;            // what was saved, for "下载后发送"
};

// The name the dialog proposes for a film title: the title as the list shows
// it, markup removed, made a safe name that ends in ".torrent" (FileNameOfTitle);
// empty when the title leaves no name.
QString ProposedTorrentFileName(const Text& filmTitle);
