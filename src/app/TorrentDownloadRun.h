// The torrent download in DetailWindow: posts the catalogue's download form for
// the torrent row selected in the window's list, saves the answer to the file
// the user names in the window's file dialog and, when the setting "下载并打开"
// reads "1", opens the saved file with the desktop's handler for it.
//
// A run (always on a worker; the dialog and notices are shown on the window
// thread while the worker waits, so the windows never freeze):
//  - an empty torrent list: returns silently;
//  - rows but none selected: notice 6 (modal), nothing else;
//  - the dialog proposes the film title selected on MainWindow's current page
//    at that moment as a safe file name ending in ".torrent" (FileNameOfTitle),
//    in the user's desktop folder (SaveFolder); the name the user confirms
//    always ends in ".torrent" (AskFileToSave); cancelled: nothing is sent;
//  - the selected row is read again (none any more: notice 6) and its id and
//    uhash are posted as they stand;
//  - an answer that is not a torrent file (a failed request, an error page)
//    never touches the chosen file: notice 7 (modal);
//  - the file is written completely or not at all, an existing file replaced
//    only by a complete new one; a file that cannot be written: notice 8
//    (modal), nothing opened.
// One download runs at a time: starting one while another runs does nothing.
// Closing the window cancels the running download's request.
#pragma once

#include "text/Text.h"

#include <QString>

#include <functional>

class DetailWindow;

// Window thread (the button "下载BT", a double click or Enter on the torrent
// list). Starts a run on a worker thread unless one is running.
void StartTorrentDownload();

// Window thread. True while a download runs.
bool TorrentDownloadRunning();

// Window thread. Cancels the running download's request (its window is closing).
void StopTorrentDownload();

// The name the dialog proposes for a film title: the title as the list shows
// it, markup removed, made a safe name that ends in ".torrent" (FileNameOfTitle);
// empty when the title leaves no name.
QString ProposedTorrentFileName(const Text& filmTitle);

// Tests: replaces what opens a saved file (normally the desktop's default
// handler); called on the window thread with the saved file's path. An empty
// function restores the default.
void SetFileOpenerForTests(std::function<void(const QString&)> opener);
