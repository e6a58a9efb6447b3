// The torrent download: the catalogue's download form posted for one torrent
// (its id and uhash from the detail page), the answer checked to be a torrent
// file and saved whole.
//
// The dialogs, the selection and the setting "下载并打开" belong to the front
// end; this is the part that talks to the site and writes the file.
#pragma once

#include "catalogue/LoadFailure.h"

#include <string>

struct TorrentFetch {
    Bytes torrent;        // the torrent file; empty on failure
    LoadFailure failure;  // why there is none: the request, or an answer that is no torrent
};

// True when a torrent row names a torrent: it has both an id and a uhash. A
// link of the detail page that is not a download link has neither. Pure.
bool IsTorrentRow(const Text& id, const Text& uhash);

// Any thread; blocking; cancelled through the thread's FetchCancelScope (the
// result is then a failure). Posts "action=download&id=…&uhash=…" to
// SiteBaseUrl(host) + "/download1.php" and accepts only an answer that is a
// usable torrent file (IsTorrentFile). A row that names no torrent
// (IsTorrentRow) is not posted: its failure is Kind::NotATorrent.
TorrentFetch FetchTorrent(const Text& catalogueHost, const Text& id, const Text& uhash);

// Writes `bytes` as the whole file `path`: completely or not at all; an
// existing file is replaced only by a complete new one (with its permissions)
// and is left as it was when writing fails. `path` is the name as the system
// takes it: on Unix its bytes as they are, UTF-8 or not (QFile::encodeName of
// a QString path); on Windows UTF-8. Symbolic links are followed: the file a
// link names is written, the link stays. A path that names a device, a pipe or
// a terminal (/dev/stdout) is written into, as it cannot be replaced. False
// when the file cannot be written; `whyNot`, when given, then receives the
// system's reason in words ("Is a directory"). Any thread.
bool SaveFileWhole(const std::string& path, const Bytes& bytes, std::string* whyNot = nullptr);
