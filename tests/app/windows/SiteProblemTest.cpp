// A config.ini whose sites cannot be used: the program opens with its lists
// empty and the reason in grey, a plain-text message over the main window
// names the file, section, key and value, and nothing is requested from any
// site, not even by a search or a refresh.
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Program.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SiteProblemTest, TheWindowOpensSaysWhyAndRequestsNothing)
{
    // The catalogue is given and would answer; the file's review host is bad.
    LoopbackServer catalogue;
    catalogue.server().Get(
        ".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html></html>", "text/html"); });
    catalogue.start();
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[sites]\nreview=<b>127.0.0.1:70000</b>\n");
    }
    SetSiteSetup(ResolveSiteHosts({catalogue.host(), "", ""}, ini));
    const QString problem = QDir::toNativeSeparators(ini) +
                            R"( 的 [sites] review 的值 "<b>127.0.0.1:70000</b>" 不是有效的主机名（HOST[:PORT]）)";
    ASSERT_EQ(SiteConfigProblem(), problem);

    std::unique_ptr<MainWindow> window(OpenMainWindow());
    auto* message = window->findChild<QMessageBox*>("PlainMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), problem);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    message->close();

    ModalAnswers none;  // a search that ran would end in the nothing-found notice
    window->searchBox()->setText("film");
    window->search();
    window->setCurrentPage(0);
    window->refresh();
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(window->filmList(page)->rowCount(), 0) << page;
        EXPECT_EQ(window->filmList(page)->emptyText(), problem) << page;
    }
    PumpEvents(200);
    EXPECT_EQ(RunningWorkerCount(), 0);
    EXPECT_EQ(none.unexpected(), 0);
    EXPECT_TRUE(catalogue.requests().empty());
    window.reset();

    // Fixed, the same start loads the home page and shows no message.
    SetSiteSetup(ResolveSiteHosts({catalogue.host(), "", ""}, dir.filePath("missing.ini")));
    const std::unique_ptr<MainWindow> fixed(OpenMainWindow());
    EXPECT_EQ(fixed->findChild<QMessageBox*>("PlainMessage"), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !catalogue.requests().empty() && RunningWorkerCount() == 0; }));
}

}  // namespace
