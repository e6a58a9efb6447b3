/*
 * Fetches the catalogue home page once and parses its film links in page order. The first
 * kHotDownloadCount of them go to the hot-downloads list and the rest to the new-recommendations
 * list. A list the port does not want gets no call.
 */
#include "catalogue/HomeListLoader.h"

#include "catalogue/LoaderCancel.h"
#include "catalogue/pages/HomePage.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

void HomeListLoader(const Text& catalogueHost, HomeListPort& port)
{
    const bool wantHot = port.wants(HomeList::HotDownloads);
    const bool wantNew = port.wants(HomeList::NewRecommendations);
    // With neither list wanted, no request is made.
    if (!wantHot && !wantNew)
        return;

    FetchReport report;
    const Bytes body = InetFetchReported(HomePageUrl(catalogueHost), report);
    // A cancelled fetch ends the run without telling the port.
    if (LoaderCancelled())
        return;
    const RegexLimitWatch patterns;
    const std::vector<FilmRow> films = ParseHomePage(WidePage(body), catalogueHost);
    if (films.empty()) {
        port.failed(PageFailure(report, body, patterns.anyRunStopped()));
        return;
    }

    // With 45 films, split is 45: all go to hot downloads and the new list gets no call. With 100
    // films, the lists get 60 and 40.
    const size_t split = std::min(films.size(), kHotDownloadCount);
    if (wantHot) {
        const std::vector<FilmRow> hot(films.begin(), films.begin() + static_cast<std::ptrdiff_t>(split));
        // A refusal ends the run only when the new list is not wanted. Otherwise the new list
        // still gets its batch.
        if (!port.addRows(HomeList::HotDownloads, hot) && !wantNew)
            return;
    }
    if (wantNew && split < films.size() && !LoaderCancelled()) {
        const std::vector<FilmRow> rest(films.begin() + static_cast<std::ptrdiff_t>(split), films.end());
        port.addRows(HomeList::NewRecommendations, rest);
    }
}
