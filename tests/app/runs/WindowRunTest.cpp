// The window's run object: steps reach the window thread in order without the
// worker waiting, also past a step in a nested event loop; a superseded or
// orphaned run has no effect and is cancelled; runs started together on one
// worker are superseded one by one, the request kept while any is current.
#include "app/runs/WindowRun.h"
#include "app/runs/Workers.h"
#include "catalogue/LoaderCancel.h"
#include "support/GuiWait.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(WindowRunTest, StepsRunInOrderOnTheWindowThreadWhileTheWorkerGoesOn)
{
    QWidget window;
    auto* run = new WindowRun(&window);
    QSignalSpy ended(run, &WindowRun::ended);
    std::vector<int> seen;
    std::atomic<bool> workerDone{false};
    QThread* const windowThread = QThread::currentThread();
    bool allOnWindowThread = true;
    run->start([&](const RunContext& ctx) {
        for (int i = 1; i <= 3; ++i)
            ctx.post([&, i] {
                allOnWindowThread = allOnWindowThread && QThread::currentThread() == windowThread;
                seen.push_back(i);
            });
        workerDone = true;
    });
    EXPECT_TRUE(run->running());
    // The window thread serves nothing yet: the worker must still get through.
    for (int i = 0; i < 500 && !workerDone; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(workerDone) << "the worker waited on the window thread";
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(allOnWindowThread);
    EXPECT_FALSE(run->running());
}

TEST(WindowRunTest, ANewerRunSupersedesAndCancelsTheOlderOne)
{
    QWidget window;
    auto* run = new WindowRun(&window);
    QSignalSpy ended(run, &WindowRun::ended);
    std::atomic<bool> olderCancelled{false};
    std::vector<std::string> seen;
    run->start([&](const RunContext& ctx) {
        while (!LoaderCancelled())
            std::this_thread::sleep_for(1ms);
        olderCancelled = true;
        EXPECT_FALSE(ctx.current());
        EXPECT_FALSE(ctx.post([&] { seen.push_back("older"); }));
    });
    run->start([&](const RunContext& ctx) { ctx.post([&] { seen.push_back("newer"); }); });
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1 && RunningWorkerCount() == 0; }));
    PumpEvents(20);  // anything the older run could still have queued
    EXPECT_TRUE(olderCancelled);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer"}));
    EXPECT_EQ(ended.count(), 1);
}

TEST(WindowRunTest, AClosedWindowDropsQueuedStepsAndCancelsItsRun)
{
    auto window = std::make_unique<QWidget>();
    auto* run = new WindowRun(window.get());
    std::atomic<bool> posted{false}, cancelled{false};
    int stepsRun = 0;
    run->start([&](const RunContext& ctx) {
        ctx.post([&] { ++stepsRun; });
        posted = true;
        while (!LoaderCancelled())
            std::this_thread::sleep_for(1ms);
        cancelled = true;
        ctx.post([&] { ++stepsRun; });
    });
    while (!posted)
        std::this_thread::sleep_for(1ms);
    window.reset();  // the step queued before is still waiting for the window thread
    ASSERT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    PumpEvents(20);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(stepsRun, 0);
}

TEST(WindowRunTest, AStepInANestedEventLoopHoldsBackTheLaterStepsAndTheEnd)
{
    QWidget window;
    auto* run = new WindowRun(&window);
    std::vector<std::string> seen;
    QObject::connect(run, &WindowRun::ended, [&] { seen.push_back("ended"); });
    std::atomic<bool> firstRunning{false}, workerDone{false};
    run->start([&](const RunContext& ctx) {
        ctx.post([&] {
            seen.push_back("1 begins");
            firstRunning = true;
            // As a modal window would: the window thread serves events while
            // the worker posts the rest and ends.
            ASSERT_TRUE(WaitUntil([&] { return workerDone.load(); }));
            PumpEvents(50);
            seen.push_back("1 ends");
        });
        while (!firstRunning)
            std::this_thread::sleep_for(1ms);
        ctx.post([&] { seen.push_back("2"); });
        ctx.post([&] { seen.push_back("3"); });
        workerDone = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return !run->running(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 begins", "1 ends", "2", "3", "ended"}));
}

TEST(WindowRunTest, RunsStartedTogetherAreSupersededOneByOneAndShareTheRequestWhileOneIsCurrent)
{
    QWidget window;
    auto* hot = new WindowRun(&window);
    auto* fresh = new WindowRun(&window);
    QSignalSpy hotEnded(hot, &WindowRun::ended);
    QSignalSpy freshEnded(fresh, &WindowRun::ended);
    std::vector<std::string> seen;
    std::atomic<bool> supersededSeen{false}, go{false}, cancelledInTheEnd{false};
    WindowRun::startTogether({hot, fresh}, [&](const std::vector<RunContext>& runs) {
        ASSERT_EQ(runs.size(), 2u);
        while (!go)
            std::this_thread::sleep_for(1ms);
        // `hot` was superseded: only `fresh` still takes steps, and the
        // worker's request goes on for it.
        supersededSeen = !runs[0].current() && runs[1].current() && !LoaderCancelled();
        EXPECT_FALSE(runs[0].post([&] { seen.push_back("old hot"); }));
        EXPECT_TRUE(runs[1].post([&] { seen.push_back("fresh"); }));
        while (!LoaderCancelled())
            std::this_thread::sleep_for(1ms);
        cancelledInTheEnd = true;
    });
    hot->start([&](const RunContext& ctx) { ctx.post([&] { seen.push_back("new hot"); }); });
    ASSERT_TRUE(WaitUntil([&] { return hotEnded.count() == 1; }));
    go = true;
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(supersededSeen);
    EXPECT_FALSE(cancelledInTheEnd);
    // The last run of the worker cancelled: now its request ends.
    fresh->cancel();
    ASSERT_TRUE(WaitUntil([&] { return cancelledInTheEnd && RunningWorkerCount() == 0; }));
    PumpEvents(20);
    EXPECT_EQ(seen, (std::vector<std::string>{"new hot", "fresh"}));
    EXPECT_EQ(hotEnded.count(), 1);
    EXPECT_EQ(freshEnded.count(), 0);
}

}  // namespace
