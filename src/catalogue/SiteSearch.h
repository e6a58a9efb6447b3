// The site search: a search text searched on the catalogue site over every
// result page, the films of all pages in page order.
//
// Requests: the first one states the number of result pages (none stated: no
// page at all); then result pages 1 to P. Up to six result pages are
// requested at once, but their rows reach the port strictly in page order, so
// rows, their order and the request URLs are those of a search that fetches
// one page after the other. The search text is read from the port anew for
// every request, so a change during a search applies to later requests.
// A search follows at most kMaxSearchPages result pages, however many the
// first answer states.
//
// Runs on the caller's thread. A cancelled run (the thread's FetchCancelScope)
// ends its requests in flight at once and returns without a further call to
// the port; so does a run whose port answers false. No request is left running
// when it returns.
#pragma once

#include "catalogue/LoadFailure.h"
#include "catalogue/pages/FilmRow.h"

#include <vector>

constexpr int kMaxSearchPages = 500;
constexpr int kSearchPagesAhead = 6;

class SiteSearchPort {
public:
    virtual ~SiteSearchPort() = default;
    // The search text as the user typed it (trimmed by the search). Asked for
    // every request, from the search's thread only.
    virtual Text searchText() = 0;
    // The first answer arrived and states `pages` result pages (0 to
    // kMaxSearchPages): the list is emptied. False: stop.
    virtual bool begin(int pages) = 0;
    // The films of result page `pageNo` (1 to pages), possibly none, in page
    // order. False: stop.
    virtual bool addRows(int pageNo, int pages, const std::vector<FilmRow>& rows) = 0;
    // The run went through every page. `foundAny` says whether any page had a
    // film; `why` explains an empty result when a request or page failed (the
    // first request's failure, else the last failing result page's); `text` is
    // the search text of the first request.
    virtual void finished(bool foundAny, const LoadFailure& why, const Text& text) = 0;
};

// Any thread. `catalogueHost` is "host" or "host:port".
void SiteSearch(const Text& catalogueHost, SiteSearchPort& port);
