// The main window as a user meets it: layout, lists, popup menu, search box,
// refresh rules, notices and docking of the companion windows.
#include "app/windows/MainWindow.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "app/windows/TabControl.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/WorkerWait.h"
#include "text/Encodings.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A host where nothing listens: loaders started by the window fail at once.
const SiteHosts kDeadSites{"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"};

// Each test gets a fresh, shown main window that uses the dead hosts. TearDown deletes leftover
// notices before destroying the main window.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSiteHosts(kDeadSites);
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void TearDown() override
    {
        // Notices are top-level windows of their own, so destroying the main window would not
        // remove them.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<NoticeWindow*>(w))
                delete w;
        }
        window.reset();
    }

    // Finds a control by object name and casts it to T. It returns null when the name is missing
    // or the control is not a T.
    template <class T = QWidget> T* control(const char* name) const
    {
        return window->findChild<T*>(QString::fromUtf8(name));
    }

    void addRows(int page, int rows)
    {
        ReportList* list = window->filmList(page);
        for (int i = 0; i < rows; ++i)
            list->setCell(list->appendRow(), kFilmTitle, "x");
    }

    // Returns the first visible notice among all top-level widgets, or null. Hidden notices left
    // for TearDown don't count.
    NoticeWindow* visibleNotice() const
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* n = qobject_cast<NoticeWindow*>(w); n && n->isVisible())
                return n;
        }
        return nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ControlsHaveTheirPlacesSizesAndTexts)
{
    struct Expected {
        const char* name;
        QRect geometry;
        const char* text;  // nullptr: not a text control
    };
    // Each geometry is relative to the control's parent. 图片框2 and 透明标签2 sit inside 图片框1, as the
    // last checks show, so their coordinates are offsets within it.
    const Expected controls[] = {
        {"透明标签1", {8, 3, 176, 16}, nullptr},        {"按钮_结束", {298, 7, 13, 13}, "关闭软件"},
        {"图片框1", {8, 24, 304, 56}, nullptr},         {"图片框2", {5, 4, 48, 48}, nullptr},
        {"透明标签2", {65, 6, 204, 41}, "Velmora助手"}, {"编辑框_搜索", {8, 89, 224, 26}, ""},
        {"超级按钮1", {239, 89, 72, 26}, "搜索"},       {"高级选择夹1", {8, 123, 303, 520}, nullptr},
    };
    EXPECT_EQ(window->size(), QSize(320, 652));
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = control(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        // Controls with no expected text are checked for geometry only.
        if (!c.text)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        else if (auto* button = qobject_cast<QPushButton*>(w))
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    }
    // Only the start of this label is compared; the rest is not fixed by this test.
    EXPECT_TRUE(control<QLabel>("透明标签1")->text().startsWith(QStringLiteral("Velmora助手   ")));
    EXPECT_EQ(control("图片框2")->parentWidget(), control("图片框1"));
    EXPECT_EQ(control("透明标签2")->parentWidget(), control("图片框1"));
}

TEST_F(MainWindowTest, TabPagesHoldTheThreeFilmListsWithTheirColumns)
{
    auto* tabs = control<TabControl>("高级选择夹1");
    const char* pages[] = {"火热下载", "新片推荐", "搜索结果"};
    ASSERT_EQ(tabs->count(), 4);  // the fourth: the watchlist (WatchlistTest.cpp)
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ReportList* list = window->filmList(page);
        EXPECT_EQ(list->objectName(), QStringLiteral("超级列表框%1").arg(page + 1));
        EXPECT_EQ(tabs->tabText(page), QString::fromUtf8(pages[page]));
        EXPECT_EQ(list->accessibleName(), QString::fromUtf8(pages[page]));
        EXPECT_EQ(tabs->page(page), list);
        tabs->setCurrentIndex(page);
        // Each list starts 22 pixels below the tab control's top edge and takes the rest of its
        // area.
        EXPECT_EQ(list->mapTo(tabs, QPoint(0, 0)), QPoint(0, 22));
        EXPECT_EQ(list->size(), QSize(303, 498));

        const QStringList headers = {"序号", "片名", "豆瓣评分", "链接"};
        const int widths[] = {40, 180, 60};
        ASSERT_EQ(list->columnCount(), 4);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FALSE(list->isColumnHidden(c));
            EXPECT_EQ(list->columnWidth(c), widths[c]);
        }
        // The fourth column is kept hidden, and only the first three have set widths.
        EXPECT_TRUE(list->isColumnHidden(3));
    }
    EXPECT_EQ(control("编辑框_搜索")->accessibleName(), QStringLiteral("搜索框"));
}

TEST_F(MainWindowTest, CreationGivesEachListRowsOf25Pixels)
{
    // created() is the step that sets the 25-pixel rows. A row is added afterwards, so a real
    // cell's drawn rectangle is measured too.
    window->created();
    for (int page = 0; page < 3; ++page) {
        ReportList* list = window->filmList(page);
        list->setCell(list->appendRow(), kFilmTitle, "x");
        EXPECT_EQ(list->rowHeight(), 25);
        EXPECT_EQ(list->visualRect(list->cellIndex(0, kFilmTitle)).height(), 25);
    }
}

TEST_F(MainWindowTest, PopupMenuFollowsEachListsRightClickRule)
{
    QMenu* menu = window->popupMenu();
    ASSERT_EQ(menu->objectName(), QStringLiteral("菜单"));
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"BT下载", "加入想看", "下载记录", "刷新列表"}));

    struct Case {
        int page;
        int rows;
        bool shown;
    };
    // The rule these cases encode: page 0 shows the menu even when empty, while pages 1 and 2 and
    // the watchlist show it only with at least one row.
    const Case cases[] = {{0, 0, true},
                          {1, 0, false},
                          {2, 0, false},
                          {kWatchlistPage, 0, false},
                          {1, 1, true},
                          {2, 1, true},
                          {kWatchlistPage, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " rows " << c.rows);
        window->filmList(c.page)->deleteAllRows();
        addRows(c.page, c.rows);
        window->setCurrentPage(c.page);
        QTest::mouseClick(window->filmList(c.page)->viewport(), Qt::RightButton, {}, QPoint(50, 200));
        EXPECT_EQ(menu->isVisible(), c.shown);
        // Hidden each round, so the next case starts with the menu closed.
        menu->hide();
    }
}

TEST_F(MainWindowTest, RefreshEmptiesOnlyTheCurrentHomeListAndNeverTheSearchResults)
{
    for (int page = 0; page < 3; ++page)
        addRows(page, 3);

    // On the search results page, refresh must leave all three lists as they are.
    window->setCurrentPage(2);
    window->refresh();
    // A refresh may start loads against the dead hosts. Waiting first lets any change they make
    // land before rows are counted.
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(0)->rowCount(), 3);
    EXPECT_EQ(window->filmList(1)->rowCount(), 3);
    EXPECT_EQ(window->filmList(2)->rowCount(), 3);

    window->setCurrentPage(1);
    window->refresh();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(0)->rowCount(), 3);
    EXPECT_EQ(window->filmList(1)->rowCount(), 0);
    EXPECT_EQ(window->filmList(2)->rowCount(), 3);

    window->setCurrentPage(0);
    window->refresh();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(0)->rowCount(), 0);
    // List 1 is not checked again; it was already emptied by the previous refresh.
    EXPECT_EQ(window->filmList(2)->rowCount(), 3);
}

TEST_F(MainWindowTest, EmptySearchShowsNoticeOneAndKeepsThePage)
{
    window->setCurrentPage(1);
    QTest::mouseClick(control<QPushButton>("超级按钮1"), Qt::LeftButton);
    NoticeWindow* notice = visibleNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->text(), QStringLiteral("请输入要搜索的片名或导演"));
    // The notice is placed from the main window's origin (50,50): right edge minus 280 across, 100
    // down. For example, a 320-wide frame gives (90,150).
    EXPECT_EQ(notice->pos(), QPoint(50 + window->frameGeometry().width() - 280, 50 + 100));
    EXPECT_EQ(notice->kind(), kNoticeEmptySearch);
    // An empty search must not switch to the results page.
    EXPECT_EQ(window->currentPage(), 1);

    // The notice's own button closes it. WaitUntil lets the close take effect through the event
    // loop.
    QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return visibleNotice() == nullptr; }));
}

TEST_F(MainWindowTest, SpacesAreASearchTextAndEnterSearchesLikeTheButton)
{
    window->setCurrentPage(0);
    // Two spaces count as search text: Enter runs the search and switches to page 2, and no
    // empty-search notice appears.
    window->searchBox()->setText(QStringLiteral("  "));
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    EXPECT_EQ(window->currentPage(), 2);
    EXPECT_EQ(visibleNotice(), nullptr);
    // The search against the dead site ends with the nothing-found notice.
    bool answered = false;
    // The nothing-found notice is modal, so a handler is registered to close it when it opens
    // instead of blocking the test.
    OnNextModal([&](QWidget* modal) {
        answered = true;
        modal->close();
    });
    EXPECT_TRUE(WaitUntil([&] { return answered; }));
}

TEST_F(MainWindowTest, MovingTheWindowKeepsCompanionsDocked)
{
    // Made without their creation steps: loaded, with no run.
    auto* detail = new DetailWindow;
    auto* subtitle = new SubtitleWindow;
    detail->show();
    subtitle->show();
    ASSERT_EQ(Velmora::get().detailWindow(), detail);
    ASSERT_EQ(Velmora::get().subtitleWindow(), subtitle);

    window->move(200, 120);
    // Moving to (200,120) puts the detail window against the main window's right frame edge at the
    // same top. The subtitle window lands at (300,320), 100 right and 200 down from the main
    // window's position.
    EXPECT_EQ(detail->pos(), QPoint(200 + window->frameGeometry().width(), 120));
    EXPECT_EQ(subtitle->pos(), QPoint(300, 320));

    QPointer<DetailWindow> closedDetail = detail;
    QPointer<SubtitleWindow> closedSubtitle = subtitle;
    detail->close();
    subtitle->close();
    // Closing clears Velmora's pointers at once, while the objects themselves wait for their
    // deferred delete.
    EXPECT_EQ(Velmora::get().detailWindow(), nullptr);
    EXPECT_EQ(Velmora::get().subtitleWindow(), nullptr);
    window->move(10, 10);                 // nothing loaded: nothing to move, no crash
    ASSERT_FALSE(closedDetail.isNull());  // closed, its delete still pending: left where it was
    EXPECT_EQ(closedDetail->pos(), QPoint(200 + window->frameGeometry().width(), 120));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closedDetail.isNull() && closedSubtitle.isNull());
}

TEST_F(MainWindowTest, CloseButtonEndsTheWindowLoopWithCodeZero)
{
    // Clicking the close button from inside exec() must end the loop with code 0. The giveUp timer
    // ends it with 99 if the click does nothing.
    QTimer::singleShot(0, [&] { QTest::mouseClick(control<QPushButton>("按钮_结束"), Qt::LeftButton); });
    // The way out when the key does nothing; gone with the test, so that it
    // never ends a later test's modal window.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
}

// Three films of the hot list, in the site's order: title, rating, link.
void AddFilms(ReportList* list)
{
    // Each row's number cell is left empty, and the third rating is text rather than a number.
    list->appendRows({{{}, Gbk("Blue Moon 蓝月"), "8.1", "/a"},
                      {{}, Gbk("Red Sun"), "9.5", "/b"},
                      {{}, Gbk("blue sky"), Gbk("暂无"), "/c"}},
                     kFilmNumber);
}

// Clicks 5 pixels into the column's header section, halfway down, using the section's viewport
// position so the click hits that column.
void ClickHeader(ReportList* list, int column)
{
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

TEST_F(MainWindowTest, AHeaderClickSortsTheListAndTheFilmOpenedIsTheOneClicked)
{
    ReportList* hot = window->filmList(0);
    AddFilms(hot);
    ClickHeader(hot, kFilmRating);  // the best rated first
    // After sorting, view row 0 holds model row 1 ("Red Sun", "/b"). Clicking it must select "/b",
    // which shows that the selection maps view rows back to model rows.
    const QRect top = hot->visualRect(hot->model()->index(0, kFilmTitle));
    // The click opens the film: a detail window for the film on top.
    QTest::mouseClick(hot->viewport(), Qt::LeftButton, {}, top.center());
    ASSERT_TRUE(window->selectedFilm().has_value());
    EXPECT_EQ(window->selectedFilm()->url, "/b");
    EXPECT_EQ(GbkToUtf8(window->selectedFilmCell(kFilmTitle)), "Red Sun");
    ASSERT_NE(Velmora::get().detailWindow(), nullptr);
    // The click opened a detail window. Deleting it and waiting for its load keeps it from
    // outliving the test.
    delete Velmora::get().detailWindow();
    WaitForWorkers();

    // "序号" restores the site's order.
    ClickHeader(hot, kFilmNumber);
    // View row 0 maps back to model row 0 and shows number 1, so the site's order is back.
    EXPECT_EQ(hot->modelRow(hot->model()->index(0, 0)), 0);
    EXPECT_EQ(hot->model()->index(0, kFilmNumber).data().toString(), QStringLiteral("1"));
}

TEST_F(MainWindowTest, CtrlLFiltersTheListInViewTheTabCountsAndEscClearsIt)
{
    auto* tabs = control<TabControl>("高级选择夹1");
    ReportList* hot = window->filmList(0);
    AddFilms(hot);
    QLineEdit* filter = window->filterBox();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->objectName(), QStringLiteral("编辑框_筛选"));
    EXPECT_TRUE(filter->isHidden());  // the layout as it was until asked for

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Ctrl+L shows the filter box just under the tab strip and pushes the list down to start right
    // below it.
    QTest::keyClick(hot, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->geometry().top(), TabControl::kStripHeight);
    EXPECT_EQ(hot->mapTo(tabs, QPoint(0, 0)).y(), filter->geometry().bottom() + 1);
    QTest::keyClicks(filter, QStringLiteral("BLUE"));
    // "BLUE" matches without regard to case, so "Blue Moon 蓝月" and "blue sky" of three rows match,
    // giving "2/3" on the tab.
    EXPECT_EQ(hot->shownRowCount(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("火热下载 2/3"));
    // Full-width forms as typed by an input method read as their half-width ones.
    filter->insert(QStringLiteral(" ｓｋｙ"));
    // The text is now "BLUE ｓｋｙ", read as "BLUE sky". Only "blue sky" matches, so 1 of 3.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("火热下载 1/3"));
    filter->setText(QStringLiteral("ｂｌｕｅ"));
    // Rows arriving while it is on are counted and narrowed too.
    hot->appendRows({{{}, Gbk("Blue Bird"), "", "/d"}, {{}, Gbk("Green"), "", "/e"}}, kFilmNumber);
    // With "ｂｌｕｅ" the two new rows are counted as well: Blue Moon, blue sky and Blue Bird match of
    // five rows, giving 3/5.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("火热下载 3/5"));

    // Another page: the filter narrows that list, the first shows every row.
    window->setCurrentPage(1);
    EXPECT_EQ(hot->shownRowCount(), 5);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("火热下载"));
    // Page 1 has no rows, so the filter counts 0 of 0.
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("新片推荐 0/0"));
    window->setCurrentPage(0);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("新片推荐"));

    // Esc in the filter box empties and hides it, and the list returns to its first position and
    // size.
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_TRUE(filter->isHidden());
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_EQ(hot->shownRowCount(), 5);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("火热下载"));
    EXPECT_EQ(hot->mapTo(tabs, QPoint(0, 0)), QPoint(0, 22));
    EXPECT_EQ(hot->size(), QSize(303, 498));
}

TEST_F(MainWindowTest, TabOrderFollowsTheLayout)
{
    QApplication::setActiveWindow(window.get());
    QWidget* order[] = {control("按钮_结束"), control("编辑框_搜索"), control("超级按钮1"),
                        control<TabControl>("高级选择夹1")->tabBar(), window->filmList(0)};
    // Focus starts on the close button, and each Tab must move it to the next control in the
    // array.
    order[0]->setFocus();
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

}  // namespace
