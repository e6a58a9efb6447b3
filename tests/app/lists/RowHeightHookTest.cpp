// Fixed row heights: in effect when the call returns (also inside a run's
// step), kept per list, and one registry entry per top-level window, never
// removed.
#include "app/lists/RowHeightHook.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/startup/Velmora.h"
#include "support/GuiWait.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

int FirstRowHeight(ReportList* list)
{
    if (list->rowCount() == 0)
        list->setCell(list->appendRow(), 0, "row");
    return list->visualRect(list->cellIndex(0, 0)).height();
}

TEST(RowHeightHookTest, EachListKeepsItsOwnHeightAndEachWindowIsHookedOnce)
{
    RowHeightHook hook;
    EXPECT_EQ(hook.rowHeight(), 0);
    QWidget first;
    ReportList a({{"a", 80}}, &first);
    ReportList b({{"b", 80}}, &first);
    first.show();

    hook.setRowHeight(&a, 25);
    hook.setRowHeight(&b, 25);
    EXPECT_EQ(FirstRowHeight(&a), 25);
    EXPECT_EQ(FirstRowHeight(&b), 25);
    EXPECT_EQ(hook.hookedWindows().size(), 1);

    {
        auto second = std::make_unique<QWidget>();
        ReportList reviews({{"r", 80}}, second.get());
        second->show();
        hook.setRowHeight(&reviews, 100);
        EXPECT_EQ(FirstRowHeight(&reviews), 100);
        EXPECT_EQ(hook.rowHeight(), 100);
        EXPECT_EQ(hook.hookedWindows().size(), 2);
    }
    // The other window's later height left these lists alone.
    EXPECT_EQ(FirstRowHeight(&a), 25);

    // The gone window keeps its entry; a list of a hooked window adds none.
    hook.setRowHeight(&a, 30);
    EXPECT_EQ(FirstRowHeight(&a), 30);
    EXPECT_EQ(hook.hookedWindows(), (QList<QWidget*>{&first, nullptr}));

    // The exit routine empties the registry.
    hook.releaseRegistry();
    EXPECT_TRUE(hook.hookedWindows().isEmpty());
}

TEST(RowHeightHookTest, ARunsStepSeesTheHeightInEffectWhenItsCallReturns)
{
    QWidget window;
    auto* list = new ReportList({{"t", 80}}, &window);
    window.show();
    auto* run = new WindowRun(&window);
    QSignalSpy ended(run, &WindowRun::ended);
    int seen = 0;
    run->start([&](const RunContext& ctx) {
        ctx.post([&] {
            Velmora::get().rowHeightHook().setRowHeight(list, 25);
            seen = FirstRowHeight(list);
        });
    });
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(seen, 25);
    EXPECT_TRUE(Velmora::get().rowHeightHook().hookedWindows().contains(&window));
}

}  // namespace
