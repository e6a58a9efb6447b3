// The subtitle download: one subtitle's archive, from its page on the
// subtitle site to the file the front end names.
//
// Steps: the subtitle page "/detail/ID.html"; the first download link on it;
// only then the front end is asked where to save (chooseTarget); on its
// confirmation the archive "/download/…" is fetched and, when it is an
// archive (RAR, ZIP or 7z by its first bytes), handed over to be saved. A
// failed page request, a page without a download link, a failed archive
// request, an empty answer or one that is not an archive end in failed() and
// hand nothing over, so no file is ever written with what is not an archive.
// A page that fails ends before the front end is asked anything.
//
// Runs on the caller's thread (no window, no Qt); every step may block, the
// requests on the network, chooseTarget on the user. A cancelled run (the
// thread's FetchCancelScope) ends its request in flight at once and returns
// without a further call to the port.
#pragma once

#include "catalogue/LoadFailure.h"
#include "companions/pages/SubtitlePages.h"

class SubtitleDownloadPort {
public:
    virtual ~SubtitleDownloadPort() = default;
    // The page links an archive: where should it go? False: the user
    // declined, and nothing is fetched. Called at most once.
    virtual bool chooseTarget() = 0;
    // The archive, complete and recognised as one (at most kFileLimit
    // bytes; SubtitleArchiveExtension names its type): the port writes it
    // where chooseTarget said, completely or not at all, and tells the user
    // itself when that fails. Called at most once.
    virtual void save(const Bytes& archive) = 0;
    // No archive: why. The subtitle page's request failed or its answer was
    // empty (Kind::Request, EmptyPage), or it has no download link
    // (LayoutUnknown, or PatternLimit when the pattern gave up on the page);
    // or, after chooseTarget, the archive's request failed
    // (Request; SubtitleGone for HTTP 404 and 410, the archive no longer
    // there), its answer was empty (EmptyPage) or not an archive
    // (LayoutUnknown). Called at most once, never with save.
    virtual void failed(const LoadFailure& why) = 0;
};

// Any thread. `subtitleHost` is "host" or "host:port"; `pageId` the digits of
// the subtitle's page (the hidden id of a search result).
void SubtitleDownload(const Text& subtitleHost, const Text& pageId, SubtitleDownloadPort& port);

// The two halves of SubtitleDownload, for a front end that asks where to save
// in between without holding a thread on the question: the same requests and
// the same failures, returned instead of told. Each blocks on its request and
// is cancelled like SubtitleDownload (the result is then a failure). Any
// thread.
struct SubtitleArchiveLink {
    Text tail;            // the first download link of the page; empty on failure
    LoadFailure failure;  // why there is none, as failed() before chooseTarget
};
SubtitleArchiveLink FindSubtitleArchive(const Text& subtitleHost, const Text& pageId);

struct SubtitleArchiveFetch {
    Bytes archive;        // complete and recognised as an archive; empty on failure
    LoadFailure failure;  // why there is none, as failed() after chooseTarget
};
SubtitleArchiveFetch FetchSubtitleArchive(const Text& subtitleHost, const Text& tail);
