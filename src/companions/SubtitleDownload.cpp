#include "companions/SubtitleDownload.h"

#include "text/Encodings.h"
#include "pattern/RegexObject.h"
#include "net/InetFetch.h"

namespace {

bool RunCancelled()
{
    const auto token = FetchCancelScope::current();
    return token && token->cancelled();
}

} // namespace

void SubtitleDownload(const Text& subtitleHost, const Text& pageId, SubtitleDownloadPort& port)
{
    FetchReport pageReport;
    const Bytes pageBody = InetFetchReported(SubtitlePageUrl(subtitleHost, pageId), pageReport);
    if (RunCancelled())
        return;
    const RegexLimitWatch patterns;
    const Text tail = pageReport.ok() ? ParseSubtitleDownloadLink(Utf8ToAnsi(pageBody)) : Text();
    if (tail.empty()) {
        port.failed(PageFailure(pageReport, pageBody, patterns.anyRunStopped()));
        return;
    }

    if (!port.chooseTarget() || RunCancelled())
        return;

    FetchReport archiveReport;
    const Bytes archive =
        InetFetchReported(SubtitleArchiveUrl(subtitleHost, tail), archiveReport, kGet, {}, kFileLimit);
    if (RunCancelled())
        return;
    if (!archiveReport.ok() || !IsSubtitleArchive(archive)) {
        port.failed(PageFailure(archiveReport, archive));
        return;
    }
    port.save(archive);
}
