// The "下载记录" window: the saved files newest first, and a row's folder
// opened with Enter or a double click.
#include "app/windows/DownloadsWindow.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "support/WorkerWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DownloadsWindowTest, ListsTheSavedFilesNewestFirstAndOpensARowsFolder)
{
    QTemporaryDir folder;
    WindowLibrary& library = Velmora::get().library();
    library.open(folder.filePath("library.sqlite"));
    ASSERT_TRUE(WaitForWorkers());
    const std::string torrent = QFile::encodeName(folder.filePath("films/雾港.torrent")).toStdString();
    const std::string archive = QFile::encodeName(folder.filePath("subs/sub.rar")).toStdString();
    library.recordDownload(
        {"7", Gbk("雾港<b>来信</b>"), DownloadKind::Torrent, Gbk("雾港来信.720p.mkv"), "1b20", torrent});
    library.recordDownload({"", Gbk("钢琴"), DownloadKind::Subtitle, {}, "102", archive});
    ASSERT_TRUE(WaitForWorkers());

    QStringList opened;
    Velmora::get().setFileOpenerForTests([&opened](const QString& path) { opened << path; });
    DownloadsWindow* window = OpenDownloadsWindow();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("下载记录"));
    ReportList* list = window->list();
    ASSERT_EQ(list->rowCount(), 2);
    // Same second: the later record first all the same.
    EXPECT_EQ(list->cell(0, kDownloadFilm), Gbk("钢琴"));
    EXPECT_EQ(list->cell(0, kDownloadItem), "sub.rar");  // no title kept: the file's name
    EXPECT_EQ(list->cell(1, kDownloadFilm), Gbk("雾港来信"));
    EXPECT_EQ(list->cell(1, kDownloadItem), Gbk("雾港来信.720p.mkv"));
    EXPECT_EQ(list->cell(1, kDownloadTime).size(), 16u);

    list->selectRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{folder.filePath("films")});
    // Opening again raises the same window.
    EXPECT_EQ(OpenDownloadsWindow(), window);
    delete window;
    Velmora::get().setFileOpenerForTests({});
    library.openNone();
}

}  // namespace
