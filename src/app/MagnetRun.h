// "复制磁力链接" of DetailWindow's torrent list: the selected torrent fetched
// into memory through the catalogue's download form, checked as the download
// checks it, and its magnet link put on the clipboard. No file is written and
// no dialog asks for one.
//
// A run (on a worker; notices are shown on the window thread while it waits):
//  - an empty torrent list: returns silently;
//  - rows but none selected: notice 6 (modal);
//  - an answer that is not a torrent file (a failed request, an error page):
//    notice 7 (modal), the clipboard left as it was;
//  - otherwise the link replaces the clipboard's text and a short tip near
//    the list says so.
// One run at a time: starting one while another runs does nothing. Closing
// the window cancels the running request, and nothing reaches the clipboard.
#pragma once

// Window thread (the popup menu). Starts a run on a worker unless one runs.
void StartMagnetLink();

// Window thread. True while a run is under way.
bool MagnetLinkRunning();

// Window thread. Cancels the running request (its window is closing).
void StopMagnetLink();
