// The subtitle search: the subtitles the subtitle site offers for a film.
//
// One request: the site's search for the film's plain title (PlainTitle: the
// site's markup removed, entities decoded), its UTF-8 form percent-encoded.
// The results of the answer go to the port in one batch, each with its title
// as the site writes it, its page id and its download count matched up by
// position. A search without results tells the port why.
//
// Runs on the caller's thread (no window, no Qt). A cancelled run (the
// thread's FetchCancelScope) ends its request at once and returns without a
// further call to the port.
#pragma once

#include "catalogue/LoadFailure.h"
#include "companions/pages/SubtitlePages.h"

#include <vector>

class SubtitleSearchPort {
public:
    virtual ~SubtitleSearchPort() = default;
    // The results of the answer, in page order; never empty, called at most
    // once. False: the front end takes no rows any more (its return value
    // ends nothing else, as nothing follows).
    virtual bool addRows(const std::vector<SubtitleRow>& rows) = 0;
    // The search gave no result. `why`: the request failed (Kind::Request),
    // the answer was empty (EmptyPage), or it links subtitle pages in a form
    // the patterns do not know (LayoutUnknown), or a pattern gave up on the
    // page (PatternLimit); Kind::None when the site
    // answered with a page that lists no subtitle. Called at most once, and
    // never after addRows.
    virtual void nothingFound(const LoadFailure& why) = 0;
};

// Any thread. `subtitleHost` is "host" or "host:port"; `filmTitle` is the
// title as a film list shows it (markup allowed).
void SubtitleSearch(const Text& subtitleHost, const Text& filmTitle, SubtitleSearchPort& port);
