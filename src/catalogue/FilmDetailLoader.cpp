/*
 * Fetches and parses one film's detail page and hands the results to the port. It then shows the
 * poster, taken from the port's cache or from a second fetch. A false return from showFilm or
 * showTorrents stops the load, and LoaderCancelled is checked after each fetch.
 */
#include "catalogue/FilmDetailLoader.h"

#include "catalogue/LoaderCancel.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

void FilmDetailLoader(FilmDetailPort& port)
{
    const Text url = port.filmUrl();
    FetchReport report;
    // An empty url parses an empty page, so the port still receives an empty film and no failure
    // is reported.
    const Bytes body = url.empty() ? Bytes() : InetFetchReported(url, report);
    if (LoaderCancelled())
        return;
    // The watch covers the parse below; anyRunStopped feeds the failure report when nothing was
    // recognised.
    const RegexLimitWatch patterns;
    const FilmDetail film = ParseDetailPage(WidePage(body));

    if (!port.showFilm(film) || !port.showTorrents(film.torrents))
        return;

    // A page counts as recognised if any of these four fields came out. Otherwise the poster is
    // cleared and a failure built from the fetch report is passed on.
    const bool recognised =
        !film.torrents.empty() || !film.firstTorrentLink.empty() || !film.region.empty() || !film.posterUrl.empty();
    if (!url.empty() && !recognised) {
        port.showPoster({});
        port.failed(PageFailure(report, body, patterns.anyRunStopped()));
        return;
    }

    const PosterCache* cache = port.posterCache();
    if (cache && !film.posterUrl.empty()) {
        const Bytes kept = cache->find(film.posterUrl);
        // A cached poster that the port accepts ends the load; one it rejects falls through to a
        // fresh fetch.
        if (!kept.empty() && port.showPoster(kept))
            return;
    }
    FetchReport posterReport;
    const Bytes poster =
        film.posterUrl.empty() ? Bytes() : InetFetchReported(film.posterUrl, posterReport, 0, {}, kFileLimit);
    if (LoaderCancelled())
        return;
    // A failed fetch shows an empty poster. Only a poster that was fetched, fetched successfully
    // and shown is stored in the cache.
    const bool shown = port.showPoster(posterReport.ok() ? poster : Bytes());
    if (shown && cache && posterReport.ok())
        cache->store(film.posterUrl, poster);
}
