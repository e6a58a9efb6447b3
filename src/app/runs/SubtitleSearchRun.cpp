#include "app/runs/SubtitleSearchRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "catalogue/SiteConfig.h"
#include "companions/SubtitleSearch.h"

#include <algorithm>

namespace {

// The search's side, on the worker: its rows and its end go to the window
// thread as steps of the run.
class SearchIntoWindow : public SubtitleSearchPort {
public:
    SearchIntoWindow(const RunContext& run, WindowRun* search, SubtitleWindow* window,
                     std::optional<QString>* nothingFound)
        : run_(run), search_(search), window_(window), nothingFound_(nothingFound)
    {
    }

    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        SubtitleWindow* w = window_;
        WindowRun* search = search_;
        return run_.post([w, search, rows] {
            ReportList* list = w->list();
            // Rows past the list's limit are never copied; one past its room
            // tells the list that rows were left out.
            const size_t taken = std::min(rows.size(), static_cast<size_t>(list->roomLeft()) + 1);
            std::vector<std::vector<Text>> cells;
            cells.reserve(taken);
            for (size_t i = 0; i < taken; ++i) {
                std::vector<Text> row(SubtitleListLayout().size());
                row[kSubtitleTitle] = rows[i].title;
                row[kSubtitlePageId] = rows[i].pageId;
                row[kSubtitleDownloads] = rows[i].downloads;
                cells.push_back(std::move(row));
            }
            // A full list ends the run.
            if (!list->appendRows(cells, kSubtitleNumber))
                search->cancel();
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
    WindowRun* search_;       // touched only in steps, which run while it exists
    SubtitleWindow* window_;  // touched only in steps, which run while the window exists
    std::optional<QString>* nothingFound_;
};

}  // namespace

SubtitleSearchRun::SubtitleSearchRun(SubtitleWindow* window)
    : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &SubtitleSearchRun::ended);
}

void SubtitleSearchRun::start(const Text& filmTitle)
{
    nothingFound_.reset();
    run_->start([search = run_, window = window_, nothingFound = &nothingFound_, host = SubtitleHost(),
                 filmTitle](const RunContext& run) {
        SearchIntoWindow port(run, search, window, nothingFound);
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
    const QString reason = *std::exchange(nothingFound_, std::nullopt);
    ShowNotice(kNoticeNoSubtitles, true, reason);
}
