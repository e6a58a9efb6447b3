#include "app/runs/ReviewRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/windows/ReviewWindow.h"
#include "catalogue/SiteConfig.h"
#include "companions/ReviewLoader.h"

namespace {

// The loader's side, on the worker: its rows and its end go to the window
// thread as steps of the run.
class ReviewsIntoWindow : public ReviewPort {
public:
    ReviewsIntoWindow(const RunContext& run, WindowRun* reviews, ReviewWindow* window)
        : run_(run), reviews_(reviews), window_(window)
    {
    }

    bool addRows(const std::vector<ReviewRow>& rows) override
    {
        ReviewWindow* w = window_;
        WindowRun* reviews = reviews_;
        return run_.post([w, reviews, rows] {
            // A full list ends the run.
            if (!w->appendReviews(rows))
                reviews->cancel();
        });
    }

    void failed(const LoadFailure& why) override
    {
        ReviewWindow* w = window_;
        run_.post([w, reason = ToQString(DescribeLoadFailure(why))] { w->list()->setEmptyText(reason); });
    }

private:
    RunContext run_;
    WindowRun* reviews_;    // touched only in steps, which run while it exists
    ReviewWindow* window_;  // touched only in steps, which run while the window exists
};

}  // namespace

ReviewRun::ReviewRun(ReviewWindow* window) : QObject(window), window_(window), run_(new WindowRun(this)) {}

void ReviewRun::start(const Text& filmId)
{
    run_->start([reviews = run_, window = window_, catalogue = CatalogueHost(), review = ReviewHost(),
                 filmId](const RunContext& run) {
        ReviewsIntoWindow port(run, reviews, window);
        ReviewLoader(catalogue, review, filmId, port);
    });
}

void ReviewRun::cancel()
{
    run_->cancel();
}

bool ReviewRun::running() const
{
    return run_->running();
}
