#include "app/runs/SiteSearchRun.h"

#include "app/GbkQt.h"
#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/SiteSearch.h"

#include <QLineEdit>

namespace {

constexpr int kSearchPage = 2;

// The search's side, on the worker: every page's rows and progress go to the
// window thread as steps of the run.
class SearchInWindow : public SiteSearchPort {
public:
    SearchInWindow(const RunContext& run, WindowRun* search, MainWindow* window, int rowLimit,
                   std::optional<QString>* nothingFound, std::optional<QString>* failed, Text text)
        : run_(run), search_(search), window_(window), rowLimit_(static_cast<size_t>(rowLimit)),
          nothingFound_(nothingFound), failed_(failed), text_(std::move(text))
    {
    }

    Text searchText() override { return text_; }

    bool begin(int pages) override
    {
        MainWindow* w = window_;
        return run_.post([w, pages] {
            ReportList* list = w->filmList(kSearchPage);
            list->deleteAllRows();
            list->setEmptyText({});
            w->setSearchProgress(0, pages);
        });
    }

    bool addRows(int pageNo, int pages, const std::vector<FilmRow>& rows) override
    {
        MainWindow* w = window_;
        WindowRun* search = search_;
        const bool posted = run_.post([w, search, pageNo, pages, rows] {
            if (!rows.empty() && AppendFilmRows(w->filmList(kSearchPage), rows) == RowWrite::Full) {
                // The list is full and says so: the run ends here, its
                // requests in flight with it, and leaves no progress behind.
                w->setSearchProgress(0, 0);
                search->cancel();
                return;
            }
            w->setSearchProgress(pageNo, pages);
        });
        // The list was emptied when the search began: once the rows sent to
        // it pass its limit it is full, and the pages still to come are not
        // fetched, without waiting for the step that finds it so.
        rowsSent_ += rows.size();
        return posted && rowsSent_ <= rowLimit_;
    }

    void finished(bool foundAny, const LoadFailure& why, const Text& text) override
    {
        MainWindow* w = window_;
        std::optional<QString>* nothingFound = nothingFound_;
        std::optional<QString>* failed = failed_;
        // A page that arrived, empty or of another layout, is the site's
        // answer: nothing found. Only requests that failed are a failed search.
        const bool requestFailed = why.kind == LoadFailure::Kind::Request;
        run_.post([w, nothingFound, failed, foundAny, requestFailed, reason = ToQString(DescribeLoadFailure(why)),
                   text = ToQString(text)] {
            w->setSearchProgress(0, 0);
            ReportList* list = w->filmList(kSearchPage);
            if (list->rowCount() > 0 || foundAny)
                return;
            list->setEmptyText(reason);
            // The notice follows once the run has ended.
            if (requestFailed)
                *failed = reason;
            else
                *nothingFound = text;
        });
    }

private:
    RunContext run_;
    WindowRun* search_;  // touched only in the steps, which run while it exists
    MainWindow* window_;
    size_t rowLimit_;
    size_t rowsSent_ = 0;
    std::optional<QString>* nothingFound_;
    std::optional<QString>* failed_;
    Text text_;
};

}  // namespace

SiteSearchRun::SiteSearchRun(MainWindow* window) : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &SiteSearchRun::ended);
}

void SiteSearchRun::start()
{
    nothingFound_.reset();
    failed_.reset();
    // Sites that cannot be used: no request, the reason where the rows would be.
    if (const QString problem = SiteConfigProblem(); !problem.isEmpty()) {
        run_->cancel();
        ReportList* list = window_->filmList(kSearchPage);
        list->deleteAllRows();
        list->setEmptyText(problem);
        return;
    }
    // A run that ends early (superseded, cancelled) leaves the progress to
    // the run that replaced it.
    run_->start([search = run_, window = window_, rowLimit = window_->filmList(kSearchPage)->rowLimit(),
                 nothingFound = &nothingFound_, failed = &failed_, host = CatalogueHost(),
                 text = FromQString(window_->searchBox()->text())](const RunContext& run) {
        SearchInWindow port(run, search, window, rowLimit, nothingFound, failed, text);
        SiteSearch(host, port);
    });
}

void SiteSearchRun::ended()
{
    if (failed_) {
        ShowNotice(kNoticeSearchFailed, true, *std::exchange(failed_, std::nullopt));
        return;
    }
    if (!nothingFound_)
        return;
    const QString text = *std::exchange(nothingFound_, std::nullopt);
    ShowNothingFoundNotice(text);
}
