// The home lists filled from a loopback catalogue site through the real
// window: the 60/61 split, numbering, ratings paired by position, links that
// do not count, refresh of one list, a newer run superseding an older one.
#include "app/lists/ListModel.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "library/Library.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/WorkerWait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Column order for ListRows, so each row reads number, title, rating, link and index 2 is always
// the rating.
const std::vector<int> kAllColumns = {kFilmNumber, kFilmTitle, kFilmRating, kFilmLink};

// 61 listed films; film 3's rating has no point, and two links do not count.
// `shift` moves every film's id up by that much.
std::string HomePage(int shift = 0)
{
    // Every entry line ends in "\r\n"; only the two links added after films 10 and 20 end
    // differently.
    std::string page = "<html><head><title>首页</title></head>\r\n<body>\r\n";
    for (int i = 1; i <= 61; ++i) {
        // Film i gets id 1000 + i + shift and title 影片i; with shift 2, film 1 links to
        // /subject/1003.html.
        page += "<li><a href=\"/subject/" + std::to_string(1000 + i + shift) + ".html\" target=\"_blank\">影片" +
                std::to_string(i) + "</a>\r\n";
        // Film i's rating is "(i % 10).(i % 7)", so film 12 gets "2.5", while film 3 gets a bare
        // "9" with no point.
        const std::string rating = i == 3 ? "9" : std::to_string(i % 10) + "." + std::to_string(i % 7);
        page += "<span class=\"allstar45\"></span>" + rating + "</li>\r\n";
        // This link and the one after film 20 share the film links' form, and the test checks that
        // neither is taken as a film.
        if (i == 10)
            page += "<a href=\"/subject/77.html\" target=\"_blank\">换行</a>\n";
        if (i == 20)
            page += "<a href=\"/subject/78.html\" target=\"_blank\">空格</a> \r\n";
    }
    return page + "</body></html>\r\n";
}

// Uses the same formula as HomePage, so Rating(4) is "4.4"; the tests pair it with a row one
// earlier than the film once film 3 is passed.
std::string Rating(int film)
{
    return std::to_string(film % 10) + "." + std::to_string(film % 7);
}

class HomeListLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every request for "/" gets the page with the current shift; exchange(0) makes a set
        // delay apply to the next request only.
        server.server().Get("/", [this](const httplib::Request&, httplib::Response& res) {
            const int delay = nextDelayMs.exchange(0);
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            res.set_content(HomePage(shift), "text/html; charset=utf-8");
        });
        server.start();
        SetSiteHosts({server.host(), server.host(), server.host()});
        window = std::make_unique<MainWindow>();
        window->show();
    }

    // Waits until the hot list (page 0) and the new list (page 1) hold the given row counts;
    // returns what WaitUntil returns.
    bool listsHold(int hot, int fresh)
    {
        return WaitUntil(
            [&] { return window->filmList(0)->rowCount() == hot && window->filmList(1)->rowCount() == fresh; });
    }

    LoopbackServer server;
    // Atomic because the server's handler reads these on its own thread while the test body writes
    // them.
    std::atomic<int> nextDelayMs{0};
    std::atomic<int> shift{0};
    std::unique_ptr<MainWindow> window;
};

TEST_F(HomeListLoaderTest, FirstSixtyFilmsAreHotAndTheRestNew)
{
    window->created();
    // The 61 films split into 60 hot rows and 1 new row.
    ASSERT_TRUE(listsHold(60, 1));
    ASSERT_TRUE(WaitForWorkers());

    const Rows hot = ListRows(window->filmList(0), kAllColumns);
    const std::string site = "http://" + server.host() + "/subject/";
    EXPECT_EQ(hot[0], (std::vector<std::string>{"1", "影片1", Rating(1), site + "1001.html"}));
    EXPECT_EQ(hot[1][2], Rating(2));
    // Film 3's rating has no point: every later rating lands one row earlier.
    EXPECT_EQ(hot[2][2], Rating(4));
    // The offset from film 3 runs to the end: row 59 shows film 60 with Rating(61), "1.5".
    EXPECT_EQ(hot[59], (std::vector<std::string>{"60", "影片60", Rating(61), site + "1060.html"}));
    for (const auto& row : hot)
        EXPECT_EQ(row[1].find("换行"), std::string::npos);

    const Rows fresh = ListRows(window->filmList(1), kAllColumns);
    // The new list numbers from 1 again, and film 61's rating is empty because film 60 took the
    // last rating with a point.
    EXPECT_EQ(fresh[0], (std::vector<std::string>{"1", "影片61", "", site + "1061.html"}));
}

TEST_F(HomeListLoaderTest, FilmsNotOnAListWhenItWasLoadedBeforeAreMarkedNew)
{
    QTemporaryDir folder;
    WindowLibrary& library = Velmora::get().library();
    // Opening a library on a temporary file lets each run's lists be kept and compared with the
    // next run.
    library.open(folder.filePath("library.sqlite"));
    ASSERT_TRUE(WaitForWorkers());
    const auto newRows = [this](int page) {
        std::vector<int> rows;
        const ReportList* list = window->filmList(page);
        for (int row = 0; row < list->rowCount(); ++row) {
            // Marks are tested as bits, so a row that carries other marks as well still counts as
            // new.
            if (list->rows().marks(row) & ListModel::kNew)
                rows.push_back(row);
        }
        return rows;
    };

    window->created();
    ASSERT_TRUE(listsHold(60, 1));
    ASSERT_TRUE(WaitForWorkers());
    // The first lists kept: nothing to compare with.
    EXPECT_EQ(newRows(0), std::vector<int>{});
    EXPECT_EQ(newRows(1), std::vector<int>{});

    // Films 1003..1062 are hot now, 1063 new: 1061 moved over from the other list.
    shift = 2;
    // Emptying the lists first means listsHold waits for the reloaded rows instead of being met at
    // once by the old ones.
    for (int page = 0; page < 2; ++page)
        window->filmList(page)->deleteAllRows();
    window->loadHomeLists(HomeListTarget::Both);
    ASSERT_TRUE(listsHold(60, 1));
    ASSERT_TRUE(WaitForWorkers());
    // The old hot list held 1001..1060, so 1061 and 1062 in rows 58 and 59 are new, even though
    // 1061 sat in the other list before; only 1063 in the new list is new.
    EXPECT_EQ(newRows(0), (std::vector<int>{58, 59}));
    EXPECT_EQ(newRows(1), std::vector<int>{0});

    library.openNone();
}

TEST_F(HomeListLoaderTest, KeptListsShowAtOnceUntilTheSitesRowsReplaceThem)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("library.sqlite");
    {
        // The second store adds "B", so against the first kept list, row 1 comes out marked new.
        const std::unique_ptr<Library> kept = Library::open(file);
        kept->storeHomeList(HomeList::HotDownloads, {{"A", "1.0", "/subject/1.html"}});
        kept->storeHomeList(HomeList::HotDownloads, {{"A", "1.0", "/subject/1.html"}, {"B", "2.0", "/subject/2.html"}});
    }
    WindowLibrary& library = Velmora::get().library();
    library.open(file);
    ASSERT_TRUE(WaitForWorkers());
    ReportList* hot = window->filmList(0);

    // The site answers late: the kept rows show meanwhile, and when.
    nextDelayMs = 1500;
    window->created();
    // Asserted straight after created() while the site is still delayed: the kept rows are shown
    // without waiting for the network.
    ASSERT_EQ(hot->rowCount(), 2);
    EXPECT_EQ(hot->cell(1, kFilmTitle), "B");
    EXPECT_EQ(hot->rows().marks(1), ListModel::kNew);
    EXPECT_TRUE(hot->noteText().startsWith(QStringLiteral("上次更新 "))) << hot->noteText().toStdString();
    EXPECT_EQ(window->filmList(1)->rowCount(), 0);  // nothing kept for it
    ASSERT_TRUE(listsHold(60, 1));
    // Once the site's rows replace the kept ones, the note is cleared.
    EXPECT_EQ(hot->noteText(), QString());
    ASSERT_TRUE(WaitForWorkers());

    // The site down: the rows kept last stay, their foot says why.
    window = std::make_unique<MainWindow>();
    window->show();
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    window->created();
    ASSERT_TRUE(WaitForWorkers());
    // These are the 60 and 1 rows kept from the successful run above, not the two rows stored by
    // hand.
    EXPECT_EQ(window->filmList(0)->rowCount(), 60);
    EXPECT_EQ(window->filmList(1)->rowCount(), 1);
    const QString note = window->filmList(0)->noteText();
    EXPECT_TRUE(note.startsWith(QStringLiteral("上次更新 "))) << note.toStdString();
    // The note holds " · " as well as the time, which the delayed-site case above did not check.
    EXPECT_TRUE(note.contains(QStringLiteral(" · "))) << note.toStdString();
    library.openNone();
}

TEST_F(HomeListLoaderTest, RefreshRefillsOnlyTheListItEmptied)
{
    window->created();
    ASSERT_TRUE(listsHold(60, 1));

    window->setCurrentPage(1);
    // Refresh on page 1 empties only list 1 at once; list 0 keeps its 60 rows while list 1
    // refills.
    window->refresh();
    EXPECT_EQ(window->filmList(1)->rowCount(), 0);
    ASSERT_TRUE(listsHold(60, 1));

    window->setCurrentPage(0);
    window->refresh();
    EXPECT_EQ(window->filmList(0)->rowCount(), 0);
    ASSERT_TRUE(listsHold(60, 1));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(0)->rowCount(), 60);
    EXPECT_EQ(window->filmList(1)->rowCount(), 1);
    // The refilled hot list numbers from 1 to 60 rather than continuing past earlier rows.
    EXPECT_EQ(ListRows(window->filmList(0), {kFilmNumber}).back()[0], "60");
}

TEST_F(HomeListLoaderTest, ANewerRunOfAListSupersedesAnOlderOneStillLoading)
{
    // exchange(0) in the handler means only the start-up request waits; the refresh's request is
    // answered at once.
    nextDelayMs = 800;  // the start-up run's page arrives late
    window->created();
    // Lets the start-up run send its request before the refresh starts a newer run.
    PumpEvents(100);
    window->setCurrentPage(0);
    window->refresh();
    ASSERT_TRUE(listsHold(60, 1));
    ASSERT_TRUE(WaitForWorkers());  // the late page arrived: it may fill only the list it still owns
    EXPECT_EQ(window->filmList(0)->rowCount(), 60);
    EXPECT_EQ(window->filmList(1)->rowCount(), 1);
    // One request from each run; the late page neither fetched again nor added rows on top of the
    // refresh's 60.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(HomeListLoaderDeadSiteTest, AnUnreachableSiteLeavesTheListsAndShowsNothing)
{
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    MainWindow window;
    ReportList* hot = window.filmList(0);
    // A row added by hand shows that a failed run leaves the existing rows in place.
    hot->setCell(hot->appendRow(), kFilmTitle, "kept");
    window.loadHomeLists(HomeListTarget::Both);
    // The run has ended once the empty list names why.
    ASSERT_TRUE(WaitUntil([&] { return !window.filmList(1)->emptyText().isEmpty(); }));
    EXPECT_EQ(hot->rowCount(), 1);
    EXPECT_EQ(window.filmList(1)->rowCount(), 0);
    // The failure is reported through the list's empty text only, with no dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
