// The keyboard on the real windows: Ctrl+F into the search box, F5 refreshes
// the current home list, Esc closes the detail and companion windows, Ctrl+Q
// ends the program; each key named in its control's tooltip; Tab walks every
// window in the order of its layout.
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/ReviewWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/WorkerWait.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Nothing listens here: loaders the windows start end at once.
const SiteHosts kDeadSites{"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"};

// Shows the window, activates it and waits until the window system reports it active. Key clicks
// only reach focus handling in an active window, so callers assert on the result before they send
// any keys.
bool Activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Searches every descendant of the window by object name and returns null when no child has that
// name, so callers use it only where the name must exist.
QWidget* Control(const QWidget* window, const char* name)
{
    return window->findChild<QWidget*>(QString::fromUtf8(name));
}

// Each test starts with a shown, active main window that talks only to the dead hosts. TearDown
// cleans up whatever the keys opened before the main window goes.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is made, so any loader the window or its keys start fails at once
        // instead of reaching a site.
        SetSiteHosts(kDeadSites);
        main = std::make_unique<MainWindow>();
        ASSERT_TRUE(Activate(main.get()));
    }
    void TearDown() override
    {
        // Workers are drained first, before the windows they may report to are deleted.
        WaitForWorkers();
        delete Velmora::get().detailWindow();
        delete Velmora::get().subtitleWindow();
        // Runs the deleteLater requests posted by closed windows now, so nothing from this test is
        // deleted during the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    // Gives a list `rows` placeholder rows with only the title filled. That is enough for row
    // counts to show whether a refresh emptied it.
    void addRows(int page, int rows)
    {
        ReportList* list = main->filmList(page);
        for (int i = 0; i < rows; ++i)
            list->setCell(list->appendRow(), kFilmTitle, "x");
    }

    std::unique_ptr<MainWindow> main;
};

TEST_F(KeyboardTest, CtrlFPutsTheCursorInTheSearchBox)
{
    auto* search = main->searchBox();
    search->setText(QStringLiteral("旧的搜索"));
    main->filmList(0)->setFocus();
    ASSERT_FALSE(search->hasFocus());

    QTest::keyClick(main->filmList(0), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    // Typing replaces the old text at once.
    EXPECT_EQ(search->selectedText(), QStringLiteral("旧的搜索"));
    EXPECT_TRUE(search->toolTip().contains(QStringLiteral("Ctrl+F"))) << search->toolTip().toStdString();
}

TEST_F(KeyboardTest, F5RefreshesTheCurrentHomeListOnly)
{
    struct Case {
        int page;
        bool emptied;  // of the page's list
    };
    // Pages 0 and 1 are the home lists and F5 must empty them. Page 2, the search results, must
    // keep its rows.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.page);
        // Every list is reset to two rows each round, so the expectation below can tell which list
        // F5 touched.
        for (int page = 0; page < 3; ++page) {
            main->filmList(page)->deleteAllRows();
            addRows(page, 2);
        }
        main->setCurrentPage(c.page);
        main->filmList(c.page)->setFocus();
        QTest::keyClick(main->filmList(c.page), Qt::Key_F5);
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(main->filmList(page)->rowCount(), page == c.page && c.emptied ? 0 : 2) << page;
        // The refresh starts a load against the dead hosts. Waiting for it keeps its ending from
        // landing in the next case.
        WaitForWorkers();
    }
    // The refresh action is looked up by object name among the popup menu's children, then checked
    // to be one of the menu's shown items.
    QAction* refresh = main->popupMenu()->findChild<QAction*>(QStringLiteral("刷新列表"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(main->popupMenu()->actions().contains(refresh));
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));  // the menu shows it beside the item
    EXPECT_TRUE(refresh->toolTip().contains(QStringLiteral("F5")));
}

TEST_F(KeyboardTest, EscClosesTheDetailAndCompanionWindows)
{
    // Each window: the key goes to a control inside it, the window closes.
    struct Case {
        const char* what;
        std::function<QWidget*()> open;
        const char* closeButton;
    };
    // Only the review window is given WA_DeleteOnClose here, so that the one deletion check below
    // holds for all three cases.
    const Case cases[] = {
        {"detail", [] { return static_cast<QWidget*>(LoadDetailWindow()); }, "按钮_结束"},
        {"subtitles", [] { return static_cast<QWidget*>(new SubtitleWindow()); }, "超级按钮_关闭"},
        {"reviews",
         [] {
             auto* w = new ReviewWindow();
             w->setAttribute(Qt::WA_DeleteOnClose);
             return static_cast<QWidget*>(w);
         },
         "超级按钮_关闭"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A QPointer is used because the window is deleted after closing; a raw pointer would
        // dangle by the isNull check.
        QPointer<QWidget> window = c.open();
        ASSERT_TRUE(Activate(window));
        auto* list = window->findChild<ReportList*>();
        ASSERT_NE(list, nullptr);
        // Focus goes to the list inside the window, so Esc must work for the whole window and not
        // only when the close button has focus.
        list->setFocus();
        EXPECT_TRUE(Control(window, c.closeButton)->toolTip().contains(QStringLiteral("Esc")));

        QTest::keyClick(list, Qt::Key_Escape);
        // Written as window && ..., so the check still holds if the window is already gone.
        EXPECT_FALSE(window && window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        WaitForWorkers();
    }
    // Both companion windows must have cleared their registration with Velmora once deleted.
    EXPECT_EQ(Velmora::get().detailWindow(), nullptr);
    EXPECT_EQ(Velmora::get().subtitleWindow(), nullptr);
    ASSERT_TRUE(Activate(main.get()));
    // Esc on the main window's list must leave the main window open.
    QTest::keyClick(main->filmList(0), Qt::Key_Escape);
    EXPECT_TRUE(main->isVisible()) << "Esc does not close the main window";
}

TEST_F(KeyboardTest, CtrlQEndsTheProgramFromAnyWindow)
{
    EXPECT_TRUE(Control(main.get(), "按钮_结束")->toolTip().contains(QStringLiteral("Ctrl+Q")));
    QPointer<DetailWindow> detail = LoadDetailWindow();
    ASSERT_TRUE(Activate(detail));
    // The key is sent from a zero-delay timer, so it arrives after exec() below has started its
    // event loop. Ctrl+Q must then end that loop with code 0.
    QTimer::singleShot(0, [&] { QTest::keyClick(detail->torrentList(), Qt::Key_Q, Qt::ControlModifier); });
    // The way out when the key does nothing; gone with the test, so that it
    // never ends a later test's modal window.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // If Ctrl+Q does nothing, this ends the loop with 99 after five seconds. The expectation below
    // then fails instead of the test hanging.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
}

// The focusable controls of `window` in reading order: by top edge, then by
// left edge, in window coordinates.
std::vector<QWidget*> LayoutOrder(QWidget* window)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Keeps only the controls Tab can reach: visible within the window, enabled, taking tab
        // focus, not handing focus to a proxy, and not inside a nested top-level window.
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            w->window() == window)
            controls.push_back(w);
    }
    // A stable sort, so controls with the same top-left point keep findChildren's order. For
    // example, points (8,89) and (239,89) share a top edge and sort 8 before 239, while (8,24)
    // comes before both.
    std::stable_sort(controls.begin(), controls.end(), [window](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint(0, 0));
        const QPoint pb = b->mapTo(window, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return controls;
}

TEST_F(KeyboardTest, TabWalksEveryWindowInTheOrderOfItsLayout)
{
    struct Case {
        const char* what;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"main",
         [this] {
             return static_cast<QWidget*>(main.get());
         }},
        {"detail",
         [] {
             return static_cast<QWidget*>(new DetailWindow());
         }},
        {"subtitles",
         [] {
             return static_cast<QWidget*>(new SubtitleWindow());
         }},
        {"reviews",
         [] {
             return static_cast<QWidget*>(new ReviewWindow());
         }},
        {"notice",
         [] {
             return static_cast<QWidget*>(new NoticeWindow());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> window = c.open();
        ASSERT_TRUE(Activate(window));
        // The expected order is taken from each window's live layout, not listed by hand.
        const std::vector<QWidget*> expected = LayoutOrder(window);
        ASSERT_FALSE(expected.empty());
        expected.front()->setFocus(Qt::TabFocusReason);
        // Once round and back to the first control.
        for (size_t i = 0; i <= expected.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // Step i is compared with index i % size, so the last step wraps to the first control.
            // For example, three controls give indices 0, 1, 2 and then 3 % 3 = 0.
            EXPECT_EQ(focus, expected[i % expected.size()])
                << i << ": " << focus->objectName().toStdString() << " instead of "
                << expected[i % expected.size()]->objectName().toStdString();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The main window belongs to the fixture's unique_ptr, so only windows made in this test
        // are deleted here.
        if (window != main.get())
            delete window.data();
    }
}

}  // namespace
