// "复制磁力链接" in the detail window's torrent list: the chosen torrent's link
// copied to the clipboard, with the download's notices when there is
// nothing to copy.
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/Workers.h"
#include "app/windows/DetailWindow.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"
#include "support/GuiWait.h"
#include "support/ModalAnswers.h"
#include "support/WorkerWait.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The detail window over the demo site, its torrent list filled by hand.
class MagnetMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo site must be up before the hosts are pointed at it.
        ASSERT_TRUE(demo.start());
        SetSiteHosts({demo.host(), demo.host(), demo.host()});
        window = new DetailWindow;  // without its creation steps: nothing refills the list
        window->show();
        // A known clipboard text lets each test tell whether anything was copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers());
        // Runs are waited for in the EXPECT above before the window is deleted.
        delete window.data();
    }
    // Fills the title, id and uhash cells of a new row; the uhash is passed separately so a test
    // can give a bad one.
    void addTorrent(const DemoTorrentEntry& entry, const std::string& uhash)
    {
        ReportList* list = window->torrentList();
        const int row = list->appendRow();
        list->setCell(row, kTorrentTitle, entry.fileName);
        list->setCell(row, kTorrentId, entry.filmId);
        list->setCell(row, kTorrentUhash, uhash);
    }
    // Right-clicks row `row` and chooses "复制磁力链接"; waits for the run.
    void copyMagnet(int row)
    {
        ReportList* list = window->torrentList();
        const QRect cell = list->visualRect(list->model()->index(row, kTorrentTitle));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, cell.center());
        QMenu* menu = window->torrentMenu();
        // The right-click opens the menu asynchronously, so this waits up to 3000 ms for it to
        // show.
        ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }, 3000));
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("复制磁力链接"));
        ASSERT_NE(copy, nullptr);
        menu->hide();
        // The menu is closed and its action triggered directly instead of clicking an item in it.
        copy->trigger();
        // Waits for the detail window's own magnet run to end and for every worker to finish.
        EXPECT_TRUE(WaitUntil([this] { return !window->magnetLinkRunning() && RunningWorkerCount() == 0; }));
    }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    DemoSite demo;
    QPointer<DetailWindow> window;
};

TEST_F(MagnetMenuTest, TheChosenTorrentsLinkGoesToTheClipboard)
{
    const auto& torrents = DemoTorrents();
    ASSERT_GE(torrents.size(), 2u);
    addTorrent(torrents[0], torrents[0].uhash);
    addTorrent(torrents[1], torrents[1].uhash);
    ModalAnswers none;

    copyMagnet(1);
    // The expected link is built from the torrent for row 1, so a copy from row 0 would fail.
    EXPECT_EQ(clipboard().toStdString(), MagnetLinkOf(BuildDemoTorrent(torrents[1])));
    EXPECT_EQ(window->torrentList()->selectedRow(), 1);
    // ModalAnswers counts any modal shown; zero means the copy raised no notice.
    EXPECT_EQ(none.unexpected(), 0);
}

TEST_F(MagnetMenuTest, WhatIsNoTorrentGivesTheDownloadsNoticeAndNoLink)
{
    struct Case {
        const char* what;
        bool select;
        const char* notice;
        QString reason;
    };
    const Case cases[] = {
        {"the site's error page", true, "BT文件下载失败，请稍后重试",
         QString::fromStdString(demo.host()) + QStringLiteral(" 返回的不是所要的文件")},
        {"no row selected", false, "请先选中要下载的BT文件", {}},
    };
    // With a uhash of "wrong" the demo site answers with its error page rather than a torrent.
    addTorrent(DemoTorrents().front(), "wrong");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportList* list = window->torrentList();
        if (c.select)
            list->selectRow(0);
        else
            list->clearSelection();
        NoticeSeen seen;
        ModalAnswers answers;
        answers.then(AnswerNotice(&seen));
        if (c.select) {
            copyMagnet(0);
        } else {
            // Calling copyMagnetLink directly keeps the selection empty, which a right-click on
            // the row would change.
            window->copyMagnetLink();
            EXPECT_TRUE(WaitForWorkers());
        }
        EXPECT_EQ(seen.text, QString::fromUtf8(c.notice));
        // Only the error page gives a reason naming the host; the no-selection notice has none.
        EXPECT_EQ(seen.reason, c.reason);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(clipboard(), QStringLiteral("before"));
        EXPECT_EQ(answers.unexpected(), 0);
    }
}

TEST_F(MagnetMenuTest, AnEmptyListShowsNoMenuAndCopiesNothing)
{
    ReportList* list = window->torrentList();
    // (20, 20) lies in the empty viewport, where no row is under the click.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    PumpEvents(50);
    EXPECT_FALSE(window->torrentMenu()->isVisible());
    ModalAnswers none;
    window->copyMagnetLink();
    EXPECT_TRUE(WaitForWorkers());
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    EXPECT_EQ(none.unexpected(), 0);
}

}  // namespace
