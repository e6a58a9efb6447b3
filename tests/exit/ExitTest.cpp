// Ending the program while its workers are busy: one loader blocked on a
// server that never answers, one search likewise, one loader in the middle of
// filling a list. The exit routine must end them all in a few seconds, with no
// crash. Shutdown cannot be undone, so this program holds this one test.
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Program.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/HomePageGenerator.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ExitTest, ExitEndsBlockedAndBusyWorkersPromptly)
{
    LoopbackServer busy;
    const Bytes bigPage = GenerateHomePage(5000);
    busy.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bigPage, "text/html; charset=utf-8");
    });
    busy.start();
    RawSocketServer silent;  // accepts and never answers

    SetSiteHosts({busy.host(), busy.host(), busy.host()});
    auto* window = new MainWindow();
    window->show();
    window->created();
    ASSERT_TRUE(WaitUntil([&] { return window->filmList(1)->rowCount() > 100; }, 30000));

    SetSiteHosts({silent.host(), silent.host(), silent.host()});
    window->loadHomeLists(HomeListTarget::HotDownloads);
    window->searchBox()->setText(QStringLiteral("星际"));
    window->search();
    ASSERT_TRUE(WaitUntil([&] { return silent.requests().size() >= 2; }));
    EXPECT_GE(RunningWorkerCount(), 2);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShutdownProgram());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(RunningWorkerCount(), 0);
}

}  // namespace
