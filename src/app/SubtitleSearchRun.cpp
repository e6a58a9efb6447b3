/*
 * Runs a subtitle search for a window through a WindowRun: the search works on a worker, and its
 * port turns each batch of rows and its empty end into steps posted to the window thread. A reason
 * for an empty result is parked in nothingFound_ by such a step and is shown as a notice only once
 * the run reports that it has ended, so start() must clear any earlier reason first.
 */
#include "app/SubtitleSearchRun.h"

#include "app/GbkQt.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/SubtitleWindow.h"
#include "app/WindowRun.h"
#include "catalogue/SiteConfig.h"
#include "companions/SubtitleSearch.h"

namespace {

// The search's side, on the worker: its rows and its end go to the window
// thread as steps of the run.
class SearchIntoWindow : public SubtitleSearchPort {
public:
    SearchIntoWindow(const RunContext& run, SubtitleWindow* window, std::optional<QString>* nothingFound)
        : run_(run), window_(window), nothingFound_(nothingFound)
    {
    }

    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        SubtitleWindow* w = window_;
        // The rows are captured by value because the step runs later on the window thread, after
        // this call has returned; post's result tells the search whether the run still wants rows.
        return run_.post([w, rows] {
            ReportList* list = w->list();
            for (const SubtitleRow& r : rows) {
                const int row = list->appendRow();
                // Numbered after appending, so the first row appended gets "1" and the third "3".
                list->setCell(row, kSubtitleNumber, std::to_string(list->rowCount()));
                list->setCell(row, kSubtitleTitle, r.title);
                list->setCell(row, kSubtitleDownloads, r.downloads);
                list->setCell(row, kSubtitlePageId, r.pageId);
            }
        });
    }

    void nothingFound(const LoadFailure& why) override
    {
        SubtitleWindow* w = window_;
        std::optional<QString>* nothingFound = nothingFound_;
        const QString reason = ToQString(DescribeLoadFailure(why));
        run_.post([w, nothingFound, reason] {
            w->list()->setEmptyText(reason.isEmpty() ? QStringLiteral("当前影片无可用字幕下载") : reason);
            if (w->list()->rowCount() == 0)
                *nothingFound = reason;  // the notice follows once the run has ended
        });
    }

private:
    RunContext run_;
    SubtitleWindow* window_;  // touched only in steps, which run while the window exists
    std::optional<QString>* nothingFound_;
};

} // namespace

SubtitleSearchRun::SubtitleSearchRun(SubtitleWindow* window)
    : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &SubtitleSearchRun::ended);
}

void SubtitleSearchRun::start(const Text& filmTitle)
{
    // Cleared before the worker starts so that a reason left by an earlier run cannot reach this
    // run's end.
    nothingFound_.reset();
    run_->start([window = window_, nothingFound = &nothingFound_, host = SubtitleHost(),
                 filmTitle](const RunContext& run) {
        SearchIntoWindow port(run, window, nothingFound);
        SubtitleSearch(host, filmTitle, port);
    });
}

void SubtitleSearchRun::cancel()
{
    run_->cancel();
}

void SubtitleSearchRun::ended()
{
    if (!nothingFound_)
        return;
    // Taken out before the notice is shown, so each run shows its reason at most once.
    const QString reason = *std::exchange(nothingFound_, std::nullopt);
    ShowNotice(kNoticeNoSubtitles, true, reason);
}
