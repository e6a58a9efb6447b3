// The review loader: the short reviews of the film the detail window shows,
// found on the review service in two hops.
//
// Steps, each taken whatever the one before gave (an empty id goes into the
// next address as it is):
//  1. the film's id on the catalogue site, as given (the detail window takes
//     it from the film's first torrent link, FilmIdFromTorrentLink);
//  2. the catalogue's jump page "/jumpto.php?aid=" + film id, fetched with
//     WinHttpFetch (redirects followed, 30-second phases);
//  3. the service's subject id: the first link of the review host's
//     "/subject/N/" form on that page (the host's dots match any character);
//  4. the service's comment page "/subject/" + subject id +
//     "/comments?sort=new_score", fetched with InetFetch;
//  5. one row per comment text, its votes, author and date matched up by
//     position (empty where the page has fewer of them).
//
// Runs on the caller's thread (no window, no Qt). A cancelled run (the
// thread's FetchCancelScope) ends its request in flight at once and returns
// without a further call to the port.
#pragma once

#include "catalogue/LoadFailure.h"
#include "companions/pages/ReviewPages.h"

#include <vector>

class ReviewPort {
public:
    virtual ~ReviewPort() = default;
    // The comments of the page in page order; never empty, called at most
    // once. False: the front end takes no rows any more.
    virtual bool addRows(const std::vector<ReviewRow>& rows) = 0;
    // No comment came. `why`: without a subject id, the jump page's failure
    // (its request failed, it was empty, or it holds no subject link:
    // LayoutUnknown, or PatternLimit when the pattern gave up on it); with
    // one, the comment page's (the same kinds). Called at most once, never
    // after addRows.
    virtual void failed(const LoadFailure& why) = 0;
};

// Any thread. Hosts are "host" or "host:port"; `filmId` is the film's id on
// the catalogue (digits; may be empty).
void ReviewLoader(const Text& catalogueHost, const Text& reviewHost, const Text& filmId, ReviewPort& port);
