// Fixed row heights: in effect when the call returns, kept per list, and one
// registry entry per top-level window, never removed.
#include "app/ReportList.h"
#include "app/RowHeightHook.h"
#include "app/WindowThread.h"
#include "support/GuiWait.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

int FirstRowHeight(ReportList* list)
{
    if (list->rowCount() == 0)
        list->setCell(list->appendRow(), 0, "row");
    return list->visualRect(list->cellIndex(0, 0)).height();
}

TEST(RowHeightHookTest, EachListKeepsItsOwnHeightAndEachWindowIsHookedOnce)
{
    const int before = static_cast<int>(RowHeightHook::hookedWindows().size());
    QWidget first;
    ReportList a({{"a", 80}}, &first);
    ReportList b({{"b", 80}}, &first);
    first.show();

    RowHeightHook::setRowHeight(&a, 25);
    RowHeightHook::setRowHeight(&b, 25);
    EXPECT_EQ(FirstRowHeight(&a), 25);
    EXPECT_EQ(FirstRowHeight(&b), 25);
    EXPECT_EQ(RowHeightHook::hookedWindows().size(), before + 1);

    {
        auto second = std::make_unique<QWidget>();
        ReportList reviews({{"r", 80}}, second.get());
        second->show();
        RowHeightHook::setRowHeight(&reviews, 100);
        EXPECT_EQ(FirstRowHeight(&reviews), 100);
        EXPECT_EQ(RowHeightHook::rowHeight(), 100);
        EXPECT_EQ(RowHeightHook::hookedWindows().size(), before + 2);
    }
    // The other window's later height left these lists alone.
    EXPECT_EQ(FirstRowHeight(&a), 25);

    // The gone window keeps its entry; a list of a hooked window adds none.
    RowHeightHook::setRowHeight(&a, 30);
    EXPECT_EQ(FirstRowHeight(&a), 30);
    const QList<QWidget*> hooked = RowHeightHook::hookedWindows();
    ASSERT_EQ(hooked.size(), before + 2);
    EXPECT_EQ(hooked[before], &first);
    EXPECT_EQ(hooked[before + 1], nullptr);
}

TEST(RowHeightHookTest, AWorkerSeesTheHeightInEffectWhenItsCallReturns)
{
    auto window = std::make_unique<QWidget>();
    auto* list = new ReportList({{"t", 80}}, window.get());
    window->show();
    QPointer<ReportList> guard(list);
    std::atomic<int> seen{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        OnWindowThread(guard, [](ReportList* l) { RowHeightHook::setRowHeight(l, 25); });
        seen = OnWindowThread(guard, [](ReportList* l) { return FirstRowHeight(l); });
        done = true;
    });
    const bool ended = WaitUntil([&] { return done.load(); });
    if (!ended)
        BeginWindowShutdown();  // releases the worker's waits so the test ends
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(seen, 25);
}

} // namespace
