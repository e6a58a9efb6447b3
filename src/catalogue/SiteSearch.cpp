/*
 * Runs one site search: the first request gives the page count, then PagesAhead keeps up to
 * kSearchPagesAhead result pages requested at once while each page's films go to the port strictly
 * in page order. PagesAhead's futures form a queue, and next() blocks on the oldest one. A failure
 * is kept in `why` and reported only when no page held a film.
 */
#include "catalogue/SiteSearch.h"

#include "catalogue/LoaderCancel.h"
#include "catalogue/pages/SearchPage.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>

namespace {

struct PageAnswer {
    Bytes body;
    FetchReport report;
};

// The result pages in flight, oldest first. Their requests run under a token
// of their own, cancelled when the search ends or when the run's own token is
// (linked to it), so waiting for a page never outlasts a cancel.
class PagesAhead {
public:
    explicit PagesAhead(const Text& host) : host_(host), run_(FetchCancelScope::current())
    {
        if (run_)
            run_->link(token_);
    }
    ~PagesAhead()
    {
        // Cancelling before waiting ends every fetch still in flight quickly, and this destructor
        // runs on each return from SiteSearch.
        token_->cancel();
        for (auto& page : inFlight_)
            page.wait();
        if (run_)
            run_->unlink(token_.get());
    }

    void request(const Text& keyword, int pageNo)
    {
        inFlight_.push_back(
            std::async(std::launch::async, [url = SearchResultUrl(host_, keyword, pageNo), token = token_] {
                FetchCancelScope scope(token);
                PageAnswer answer;
                answer.body = InetFetchReported(url, answer.report);
                return answer;
            }));
    }

    size_t count() const { return inFlight_.size(); }

    // The oldest page's answer; nothing when the caller's run was cancelled
    // meanwhile.
    bool next(PageAnswer& answer)
    {
        // get() blocks until the oldest page has arrived, so page order holds even when later
        // pages finish first.
        answer = inFlight_.front().get();
        inFlight_.pop_front();
        return !LoaderCancelled();
    }

private:
    Text host_;
    std::shared_ptr<FetchCancel> token_ = std::make_shared<FetchCancel>();
    std::shared_ptr<FetchCancel> run_;
    std::deque<std::future<PageAnswer>> inFlight_;
};

}  // namespace

void SiteSearch(const Text& catalogueHost, SiteSearchPort& port)
{
    const Text firstText = port.searchText();
    FetchReport firstReport;
    const Bytes firstBody = InetFetchReported(SearchFirstUrl(catalogueHost, firstText), firstReport);
    if (LoaderCancelled())
        return;
    const RegexLimitWatch countPatterns;
    // A stated count of 900, for instance, becomes kMaxSearchPages (500); a negative one becomes
    // 0.
    const int pages = std::clamp(ParseSearchPageCount(WidePage(firstBody)), 0, kMaxSearchPages);
    const bool countStopped = pages == 0 && countPatterns.anyRunStopped();
    if (!port.begin(pages))
        return;

    LoadFailure why;
    if (!firstReport.ok() || firstBody.empty() || countStopped)
        why = PageFailure(firstReport, firstBody, countStopped);

    bool foundAny = false;
    PagesAhead ahead(catalogueHost);
    int requested = 0;
    for (int n = 1; n <= pages; ++n) {
        // Tops up to kSearchPagesAhead outstanding requests: with 10 pages, pages 1 to 6 go out
        // first, then one more after each page taken, never past `pages`.
        while (requested < pages && ahead.count() < static_cast<size_t>(kSearchPagesAhead))
            ahead.request(port.searchText(), ++requested);
        PageAnswer answer;
        if (!ahead.next(answer))
            return;
        const RegexLimitWatch resultPatterns;
        const std::vector<FilmRow> films = ParseSearchResults(WidePage(answer.body), catalogueHost);
        // An empty page sets `why` only when its request failed or a pattern hit its limit.
        if (films.empty() && !answer.report.ok())
            why = LoadFailure::fromRequest(answer.report);
        else if (films.empty() && resultPatterns.anyRunStopped())
            why = LoadFailure::patternLimit(answer.report);
        foundAny = foundAny || !films.empty();
        if (!port.addRows(n, pages, films))
            return;
    }
    // `why` reaches the port only when no page had a film.
    port.finished(foundAny, foundAny ? LoadFailure() : why, firstText);
}
