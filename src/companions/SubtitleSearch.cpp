/*
 * Runs one subtitle search request for a film's plain title, then gives the port either the parsed
 * rows or, when none parse, the reason.
 */
#include "companions/SubtitleSearch.h"

#include "catalogue/pages/PlainTitle.h"
#include "net/InetFetch.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

bool RunCancelled()
{
    const auto token = FetchCancelScope::current();
    return token && token->cancelled();
}

}  // namespace

void SubtitleSearch(const Text& subtitleHost, const Text& filmTitle, SubtitleSearchPort& port)
{
    FetchReport report;
    const Bytes body = InetFetchReported(SubtitleSearchUrl(subtitleHost, PlainTitle(filmTitle)), report);
    // Checked straight after the fetch, so a cancelled run never reaches the port.
    if (RunCancelled())
        return;
    const WidePage page(body);
    const RegexLimitWatch patterns;
    const std::vector<SubtitleRow> rows = ParseSubtitleResults(page);
    if (!rows.empty()) {
        port.addRows(rows);
        return;
    }
    // A failed or empty answer is reported before any layout check; a page with no detail links at
    // all gets Kind::None.
    if (!report.ok() || body.empty())
        port.nothingFound(PageFailure(report, body));
    else if (HasUnknownSubtitleLinks(page) || patterns.anyRunStopped())
        port.nothingFound(PageFailure(report, body, patterns.anyRunStopped()));
    else
        port.nothingFound(LoadFailure::none());
}
