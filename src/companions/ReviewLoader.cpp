/*
 * Runs the review loader's two hops in order: jump page, subject id, comment page, then rows.
 * Without rows, the failure comes from the jump page when no subject id was found, and from the
 * comment page otherwise.
 */
#include "companions/ReviewLoader.h"

#include "catalogue/LoaderCancel.h"
#include "net/InetFetch.h"
#include "net/WinHttpFetch.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

void ReviewLoader(const Text& catalogueHost, const Text& reviewHost, const Text& filmId, ReviewPort& port)
{
    FetchReport jumpReport;
    const Text jumpPage = WinHttpFetchReported(JumpPageUrl(catalogueHost, filmId), jumpReport);
    if (LoaderCancelled())
        return;
    // Created just before each parse so its anyRunStopped reports only whether that parse hit the
    // pattern limit.
    const RegexLimitWatch jumpPatterns;
    const Text subjectId = ParseSubjectId(jumpPage, reviewHost);
    const bool jumpStopped = jumpPatterns.anyRunStopped();

    FetchReport commentReport;
    const Bytes commentBody = InetFetchReported(CommentPageUrl(reviewHost, subjectId), commentReport);
    if (LoaderCancelled())
        return;
    const RegexLimitWatch commentPatterns;
    const std::vector<ReviewRow> rows = ParseComments(WidePage(commentBody));
    if (!rows.empty()) {
        port.addRows(rows);
        return;
    }
    port.failed(subjectId.empty() ? PageFailure(jumpReport, jumpPage, jumpStopped)
                                  : PageFailure(commentReport, commentBody, commentPatterns.anyRunStopped()));
}
