// The watchlist "想看": the main window's fourth tab, filled from the library,
// and the popup menu command that adds the selected film or takes it off.
#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/TabControl.h"
#include "app/windows/WatchlistButton.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/HomePageGenerator.h"
#include "support/LibraryWindowTest.h"
#include "support/LoopbackServer.h"
#include "support/WorkerWait.h"

#include <QCompleter>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class WatchlistTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ReportList* hot = window->filmList(0);
        for (const char* id : {"11", "12"}) {
            const int row = hot->appendRow();
            hot->setCell(row, kFilmTitle, std::string("Film ") + id);
            hot->setCell(row, kFilmRating, "8." + std::string(id).substr(1));
            hot->setCell(row, kFilmLink, std::string("http://127.0.0.1:1/subject/") + id + ".html");
        }
    }

    // Right-clicks the film on `row` of the hot list and chooses the
    // watchlist command; returns what the command read.
    QString chooseWatchlistCommand(int row)
    {
        window->setCurrentPage(0);
        ReportList* hot = window->filmList(0);
        hot->selectRow(row);
        QTest::mouseClick(hot->viewport(), Qt::RightButton, {}, hot->visualRect(hot->cellIndex(row, 1)).center());
        const QString text = window->watchlistAction()->text();
        window->popupMenu()->hide();
        window->watchlistAction()->trigger();
        EXPECT_TRUE(WaitForWorkers());
        return text;
    }
};

TEST_F(WatchlistTest, FourthTabListsTitleRatingAndDateAdded)
{
    auto* tabs = window->findChild<TabControl*>(QStringLiteral("高级选择夹1"));
    ReportList* list = window->filmList(kWatchlistPage);
    EXPECT_EQ(tabs->tabText(kWatchlistPage), QStringLiteral("想看"));
    EXPECT_EQ(tabs->page(kWatchlistPage), list);
    EXPECT_EQ(list->objectName(), QStringLiteral("超级列表框_想看"));
    QStringList shown;
    for (int visual = 0; visual < list->columnCount(); ++visual) {
        const int column = list->header()->logicalIndex(visual);
        if (!list->isColumnHidden(column))
            shown << list->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, (QStringList{"片名", "豆瓣评分", "加入日期"}));
}

TEST_F(WatchlistTest, ThePopupMenuAddsAndRemovesTheSelectedFilm)
{
    ReportList* list = window->filmList(kWatchlistPage);
    EXPECT_EQ(chooseWatchlistCommand(0), QStringLiteral("加入想看"));
    EXPECT_EQ(chooseWatchlistCommand(1), QStringLiteral("加入想看"));
    ASSERT_EQ(list->rowCount(), 2);
    // Newest first, with the film as the list showed it.
    EXPECT_EQ(list->cell(0, kFilmTitle), "Film 12");
    EXPECT_EQ(list->cell(0, kFilmRating), "8.2");
    EXPECT_EQ(list->cell(0, kFilmLink), "http://127.0.0.1:1/subject/12.html");
    EXPECT_EQ(list->cell(1, kFilmTitle), "Film 11");
    EXPECT_EQ(list->cell(0, kFilmAdded).size(), 16u) << list->cell(0, kFilmAdded);

    EXPECT_EQ(chooseWatchlistCommand(0), QStringLiteral("移出想看"));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->cell(0, kFilmTitle), "Film 12");
    // Kept in the file: a window made later lists it.
    window = std::make_unique<MainWindow>();
    window->created();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(kWatchlistPage)->rowCount(), 1);
}

TEST_F(WatchlistTest, TheDetailWindowsButtonAddsAndRemovesItsFilm)
{
    window->setCurrentPage(0);
    window->filmList(0)->selectRow(1);
    DetailWindow* detail = LoadDetailWindow();
    WatchlistButton* button = detail->watchlistButton();
    EXPECT_EQ(button->objectName(), QStringLiteral("超级按钮_想看"));
    EXPECT_EQ(button->text(), QStringLiteral("加入想看"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(button->text(), QStringLiteral("移出想看"));
    ReportList* list = window->filmList(kWatchlistPage);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->cell(0, kFilmTitle), "Film 12");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(button->text(), QStringLiteral("加入想看"));
    EXPECT_EQ(list->rowCount(), 0);
    delete detail;
}

// The watchlist tab and the search history are read only once the hot list,
// what the window opens on, has its rows: they never delay the first screen.
TEST_F(WatchlistTest, TheTabAndTheSearchHistoryFollowTheHotListsRows)
{
    const LibraryFilm film{"11", "Film 11", "8.1", "http://127.0.0.1:1/subject/11.html"};
    Velmora::get().library().addToWatchlist(film);
    Velmora::get().library().addSearch("kept search");
    ASSERT_TRUE(WaitForWorkers());
    std::atomic<bool> answer{false};
    LoopbackServer site;
    site.server().Get("/", [&answer](const httplib::Request&, httplib::Response& res) {
        for (int waited = 0; !answer && waited < 10000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content(GenerateHomePage(60), "text/html; charset=utf-8");
    });
    site.start();
    SetSiteHosts({site.host(), site.host(), site.host()});

    struct Case {
        const char* what;
        bool showWatchlist;  // the user opens the tab meanwhile
    };
    for (const Case c : {Case{"the site answers", false}, Case{"the tab is opened", true}}) {
        SCOPED_TRACE(c.what);
        answer = false;
        auto later = std::make_unique<MainWindow>();
        later->show();
        later->created();
        ReportList* watchlist = later->filmList(kWatchlistPage);
        auto* completions = later->findChild<QCompleter*>()->model();
        PumpEvents(300);
        EXPECT_EQ(watchlist->rowCount(), 0) << "before the hot list's rows";
        EXPECT_EQ(completions->rowCount(), 0);
        if (c.showWatchlist) {
            later->setCurrentPage(kWatchlistPage);
            // Well before the window would stop waiting for the site anyway.
            EXPECT_TRUE(WaitUntil([&] { return watchlist->rowCount() == 1; }, 500));
            // The site has not answered: the hot list is empty, or shows
            // what the library kept of the case before.
            EXPECT_TRUE(later->filmList(0)->rowCount() == 0 || later->showsStoredRows(0));
        }
        answer = true;
        EXPECT_TRUE(WaitUntil([&] { return later->filmList(0)->rowCount() > 0 && !later->showsStoredRows(0); }));
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_EQ(watchlist->rowCount(), 1);
        EXPECT_EQ(completions->rowCount(), 1);
        later.reset();
        ASSERT_TRUE(WaitForWorkers());
    }
}

}  // namespace
