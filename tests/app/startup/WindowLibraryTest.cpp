// The user's library on the window side: opened on a worker, its trouble told
// once in the program's notice, and a film opened from a list kept as seen
// and drawn so in every list.
#include "app/startup/WindowLibrary.h"

#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/FilmOpener.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/WorkerWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

std::vector<NoticeWindow*> Notices()
{
    std::vector<NoticeWindow*> notices;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* notice = qobject_cast<NoticeWindow*>(w); notice && notice->isVisible())
            notices.push_back(notice);
    }
    return notices;
}

void CloseNotices()
{
    for (NoticeWindow* notice : Notices())
        delete notice;
}

class WindowLibraryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Later tests run without a library.
        Velmora::get().library().openNone();
        ASSERT_TRUE(WaitForWorkers());
        CloseNotices();
    }
    QTemporaryDir folder;
};

TEST_F(WindowLibraryTest, OpensOnAWorkerAndTellsItsTroubleOnce)
{
    const QString garbage = folder.filePath("garbage.sqlite");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    struct Case {
        QString file;
        int notice;  // 0: none
        bool keeps;
    };
    const Case cases[] = {
        {folder.filePath("new/library.sqlite"), 0, true},
        {garbage, kNoticeLibraryMovedAside, true},
        {folder.path(), kNoticeLibraryCannotOpen, false},  // a folder
        {QString(), kNoticeLibraryCannotOpen, false},      // no data folder
    };
    WindowLibrary& library = Velmora::get().library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        library.open(c.file);
        // Nothing of the file is touched on the window thread.
        EXPECT_FALSE(library.isOpen());
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_TRUE(library.isOpen());
        EXPECT_EQ(library.keeps(), c.keeps);
        const std::vector<NoticeWindow*> notices = Notices();
        if (c.notice == 0) {
            EXPECT_TRUE(notices.empty());
        } else {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0]->kind(), c.notice);
            EXPECT_FALSE(notices[0]->reason().isEmpty());
        }
        CloseNotices();
        // Said once: a change that keeps nothing says nothing more.
        library.markSeen({"42", "t", "", ""});
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_TRUE(Notices().empty());
    }
}

TEST_F(WindowLibraryTest, AFilmOpenedFromAListIsKeptAsSeen)
{
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    const QString file = folder.filePath("library.sqlite");
    WindowLibrary& library = Velmora::get().library();
    library.open(file);
    ASSERT_TRUE(WaitForWorkers());

    auto window = std::make_unique<MainWindow>();
    window->show();
    ReportList* list = window->filmList(0);
    const int row = list->appendRow();
    list->setCell(row, kFilmTitle, "Film");
    list->setCell(row, kFilmLink, "http://127.0.0.1:1/subject/2305.html");
    list->selectRow(row);
    std::vector<Text> changed;
    QObject::connect(&library, &WindowLibrary::seenChanged, window.get(),
                     [&changed](const Text& id) { changed.push_back(id); });

    OpenFilm();
    EXPECT_TRUE(library.seen("2305"));
    EXPECT_EQ(changed, std::vector<Text>{"2305"});
    EXPECT_EQ(list->rows().marks(row), ListModel::kSeen);
    // The same film arriving in another list is drawn as seen there; others not.
    AppendFilmRows(window->filmList(2), {{"Other", "7.0", "http://127.0.0.1:1/subject/11.html"},
                                         {"Film", "8.0", "http://127.0.0.1:1/subject/2305.html"}});
    EXPECT_EQ(window->filmList(2)->rows().marks(0), 0);
    EXPECT_EQ(window->filmList(2)->rows().marks(1), ListModel::kSeen);
    ASSERT_TRUE(WaitForWorkers());
    delete Velmora::get().detailWindow();
    window.reset();
    CloseNotices();

    // Kept in the file, and read back when the library opens again.
    EXPECT_EQ(Library::open(file)->seenIds().count("2305"), 1u);
    library.open(file);
    EXPECT_FALSE(library.seen("2305"));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_TRUE(library.seen("2305"));
}

TEST_F(WindowLibraryTest, ChangesGivenOneAfterTheOtherAreKeptInThatOrder)
{
    const QString file = folder.filePath("library.sqlite");
    WindowLibrary& library = Velmora::get().library();
    library.open(file);
    ASSERT_TRUE(WaitForWorkers());
    ASSERT_TRUE(library.keeps());

    // A slow first change: what is given after it waits for it, however many
    // workers are free meanwhile.
    bool overtaken = false;
    library.onWorker([&overtaken](Library& kept) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        overtaken = !kept.watchlistIds().empty() || !kept.searches().empty() || !kept.downloads().empty() ||
                    !kept.seenIds().empty();
    });
    // All given at once from the window thread, as quick clicks give them.
    const LibraryFilm added{"11", "Added", "7.1", "http://127.0.0.1:1/subject/11.html"};
    const LibraryFilm removed{"22", "Removed", "8.2", "http://127.0.0.1:1/subject/22.html"};
    library.removeFromWatchlist(added.id);
    library.addToWatchlist(added);
    for (int i = 0; i < 10; ++i) {
        library.addToWatchlist(removed);
        library.removeFromWatchlist(removed.id);
    }
    for (const char* search : {"one", "two", "three", "one"})
        library.addSearch(search);
    for (const char* item : {"a", "b", "c"})
        library.recordDownload({added.id, added.title, DownloadKind::Torrent, item, item, std::string("/d/") + item});
    library.markSeen(removed);
    EXPECT_TRUE(library.inWatchlist(added.id));
    EXPECT_FALSE(library.inWatchlist(removed.id));
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_FALSE(overtaken);
    const auto kept = Library::open(file);
    EXPECT_EQ(kept->watchlistIds(), std::unordered_set<Text>{"11"});
    EXPECT_EQ(kept->searches(), (std::vector<Text>{"one", "three", "two"}));
    std::vector<Text> downloads;
    for (const DownloadRecord& record : kept->downloads())
        downloads.push_back(record.itemTitle);
    EXPECT_EQ(downloads, (std::vector<Text>{"c", "b", "a"}));
    EXPECT_EQ(kept->seenIds(), std::unordered_set<Text>{"22"});
    // The window side says the same.
    EXPECT_TRUE(library.inWatchlist(added.id));
    EXPECT_FALSE(library.inWatchlist(removed.id));
}

}  // namespace
