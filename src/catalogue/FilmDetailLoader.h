// The film detail loader: a film's detail page on the catalogue site, taken
// apart into the title line, the detail text, the region, the first torrent
// link, the torrent rows and the poster.
//
// A run asks its port for the page's address, fetches and parses the page and
// hands the results over in this order: the film's texts, the torrent rows
// (as soon as the page is parsed), then the poster once its own request has
// returned (or at once from the poster cache, when the port offers one). With no address or a failed request the run
// still hands over an empty film, no rows and no poster (every field reads empty), then tells why the request failed.
//
// Runs on the caller's thread. A cancelled run (the thread's FetchCancelScope)
// ends its request at once and makes no further call to the port; so does a
// run whose port answers false.
#pragma once

#include "catalogue/LoadFailure.h"
#include "catalogue/PosterCache.h"
#include "catalogue/pages/DetailPage.h"

#include <vector>

class FilmDetailPort {
public:
    virtual ~FilmDetailPort() = default;
    // The detail page to load ("http://host/subject/N.html"); empty when no
    // film is selected.
    virtual Text filmUrl() = 0;
    // The film's texts (its torrent rows are handed over next). False: stop.
    virtual bool showFilm(const FilmDetail& film) = 0;
    // Every torrent link of the page in page order (the list is emptied and
    // filled with them). False: stop.
    virtual bool showTorrents(const std::vector<TorrentRow>& torrents) = 0;
    // The poster's bytes as they arrived (an image to decode); empty when the
    // page names no poster or its request failed. True when the bytes made a
    // picture (only such posters are kept in the cache).
    virtual bool showPoster(const Bytes& image) = 0;
    // Where posters are kept between runs; null for none.
    virtual const PosterCache* posterCache() { return nullptr; }
    // The page's request failed or the page was not a detail page.
    virtual void failed(const LoadFailure& why) = 0;
};

// Any thread.
void FilmDetailLoader(FilmDetailPort& port);
