/*
 * Finds a subtitle archive's address on its page, asks the port for a target, then fetches the
 * archive and hands it over. FindSubtitleArchive and FetchSubtitleArchive each return either a
 * result or a LoadFailure. SubtitleDownload checks the thread's cancel token after each step, so a
 * cancelled run calls the port no further.
 */
#include "companions/SubtitleDownload.h"

#include "net/InetFetch.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

bool RunCancelled()
{
    // No token on this thread means the run is never cancelled.
    const auto token = FetchCancelScope::current();
    return token && token->cancelled();
}

}  // namespace

SubtitleArchiveLink FindSubtitleArchive(const Text& subtitleHost, const Text& pageId)
{
    FetchReport report;
    const Bytes page = InetFetchReported(SubtitlePageUrl(subtitleHost, pageId), report);
    const RegexLimitWatch patterns;
    // The page is parsed only after a successful request; otherwise the tail stays empty and the
    // failure comes from the report.
    const Text tail = report.ok() ? ParseSubtitleDownloadLink(WidePage(page)) : Text();
    if (tail.empty())
        return {{}, PageFailure(report, page, patterns.anyRunStopped())};
    return {tail, LoadFailure::none()};
}

SubtitleArchiveFetch FetchSubtitleArchive(const Text& subtitleHost, const Text& tail)
{
    FetchReport report;
    Bytes archive = InetFetchReported(SubtitleArchiveUrl(subtitleHost, tail), report, kGet, {}, kFileLimit);
    // Gone for good: trying again later will not help.
    if (report.failure == FetchFailure::HttpStatus && (report.httpStatus == 404 || report.httpStatus == 410))
        return {{}, LoadFailure::subtitleGone(report)};
    // A successful answer that IsSubtitleArchive rejects also fails, through PageFailure.
    if (!report.ok() || !IsSubtitleArchive(archive))
        return {{}, PageFailure(report, archive)};
    return {std::move(archive), LoadFailure::none()};
}

void SubtitleDownload(const Text& subtitleHost, const Text& pageId, SubtitleDownloadPort& port)
{
    const SubtitleArchiveLink link = FindSubtitleArchive(subtitleHost, pageId);
    if (RunCancelled())
        return;
    if (link.tail.empty()) {
        port.failed(link.failure);
        return;
    }

    // A false from chooseTarget ends the run with no failed call; the archive is fetched only once
    // a target was chosen.
    if (!port.chooseTarget() || RunCancelled())
        return;

    const SubtitleArchiveFetch fetched = FetchSubtitleArchive(subtitleHost, link.tail);
    if (RunCancelled())
        return;
    // An empty archive marks a failed fetch, whose failure is passed on.
    if (fetched.archive.empty()) {
        port.failed(fetched.failure);
        return;
    }
    port.save(fetched.archive);
}
