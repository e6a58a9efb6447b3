#include "app/runs/HomeListRun.h"

#include "app/GbkQt.h"
#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/SiteConfig.h"

#include <QDateTime>
#include <QPointer>
#include <array>
#include <optional>

namespace {

int Index(HomeList list)
{
    return list == HomeList::HotDownloads ? 0 : 1;
}

// The loader's side, on the worker: each list's rows go to the window thread
// as one step of that list's run.
class HomeListsInWindow : public HomeListPort {
public:
    HomeListsInWindow(MainWindow* window, std::array<WindowRun*, 2> lists, std::optional<RunContext> hot,
                      std::optional<RunContext> fresh)
        : window_(window), lists_(lists), runs_{std::move(hot), std::move(fresh)}
    {
    }

    bool wants(HomeList list) override
    {
        const auto& run = runs_[Index(list)];
        return run && run->current();
    }

    bool addRows(HomeList list, const std::vector<FilmRow>& rows) override
    {
        const int i = Index(list);
        if (!runs_[i])
            return false;
        // Touched only in the step: it runs while the window (which owns the run) exists.
        loaded_[i].insert(loaded_[i].end(), rows.begin(), rows.end());
        MainWindow* window = window_;
        WindowRun* listRun = lists_[i];
        return runs_[i]->post([window, listRun, i, rows] {
            window->siteRowsArrive(i);
            // A full list ends its run: the worker takes no more rows for it.
            if (AppendFilmRows(window->filmList(i), rows) == RowWrite::Full)
                listRun->cancel();
        });
    }

    void failed(const LoadFailure& why) override
    {
        failed_ = true;
        const QString reason = ToQString(DescribeLoadFailure(why)) + QStringLiteral("\n右键「刷新列表」重试");
        MainWindow* window = window_;
        for (int i = 0; i < 2; ++i) {
            if (runs_[i])
                runs_[i]->post([window, i, reason] { window->siteFailed(i, reason); });
        }
    }

    // After the loader: each list loaded whole is kept in the library, which
    // says which of its films are new since the list was kept before.
    void keepLoadedLists()
    {
        for (int i = 0; i < 2; ++i) {
            if (failed_ || !runs_[i] || !runs_[i]->current() || loaded_[i].empty())
                continue;
            MainWindow* window = window_;
            runs_[i]->post([window, i, rows = std::move(loaded_[i])] { KeepHomeList(window, i, rows); });
        }
    }

private:
    static void KeepHomeList(MainWindow* window, int i, const std::vector<FilmRow>& rows)
    {
        auto marks = std::make_shared<std::vector<bool>>();
        const HomeList list = i == 0 ? HomeList::HotDownloads : HomeList::NewRecommendations;
        Velmora::get().library().onWorker(
            [list, rows, marks](Library& library) { *marks = library.storeHomeList(list, rows); },
            [window = QPointer<MainWindow>(window), i, rows, marks] {
                Velmora::get().library().setStoredHomeList(
                    i, StoredHomeList{rows, *marks, QDateTime::currentSecsSinceEpoch()});
                ReportList* shown = window ? window->filmList(i) : nullptr;
                // Only onto the same rows: a refresh since may have replaced them.
                if (!shown || shown->rowCount() != static_cast<int>(rows.size()) || marks->size() != rows.size() ||
                    shown->cell(0, kFilmLink) != rows.front().url)
                    return;
                std::vector<uint8_t> drawn(marks->size());
                for (size_t row = 0; row < drawn.size(); ++row) {
                    const uint8_t kept = shown->rows().marks(static_cast<int>(row)) & ~ListModel::kNew;
                    drawn[row] = (*marks)[row] ? kept | ListModel::kNew : kept;
                }
                shown->setRowMarks(0, drawn);
            });
    }

    MainWindow* window_;
    std::array<WindowRun*, 2> lists_;
    std::optional<RunContext> runs_[2];
    std::vector<FilmRow> loaded_[2];
    bool failed_ = false;
};

}  // namespace

HomeListRun::HomeListRun(MainWindow* window)
    : QObject(window), window_(window), runs_{new WindowRun(this), new WindowRun(this)}
{
}

void HomeListRun::start(HomeListTarget target)
{
    const bool wanted[2] = {target != HomeListTarget::NewRecommendations, target != HomeListTarget::HotDownloads};
    // Sites that cannot be used: no request, the reason where the rows would be.
    if (const QString problem = SiteConfigProblem(); !problem.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            if (wanted[i]) {
                runs_[i]->cancel();
                window_->filmList(i)->setEmptyText(problem);
            }
        }
        return;
    }
    std::vector<WindowRun*> runs;
    for (int i = 0; i < 2; ++i) {
        if (wanted[i])
            runs.push_back(runs_[i]);
    }
    WindowRun::startTogether(runs, [window = window_, lists = std::array{runs_[0], runs_[1]},
                                    wanted = std::array{wanted[0], wanted[1]},
                                    host = CatalogueHost()](const std::vector<RunContext>& contexts) {
        std::optional<RunContext> contextOf[2];
        size_t next = 0;
        for (int i = 0; i < 2; ++i) {
            if (wanted[i])
                contextOf[i] = contexts[next++];
        }
        HomeListsInWindow port(window, lists, contextOf[0], contextOf[1]);
        HomeListLoader(host, port);
        port.keepLoadedLists();
    });
}
