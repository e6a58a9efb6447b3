// Torrent downloads driven through the save dialog against a loopback
// catalogue: the form posted, the name and folder offered, saving and opening,
// and every way a download can fail without harming the user's files.
#include "app/runs/TorrentDownloadRun.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SavedFileNote.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "library/Library.h"
#include "support/GuiWait.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"
#include "support/RawSocketServer.h"
#include "support/TestDesktop.h"
#include "support/WorkerWait.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const std::string kTorrent = "d8:announce25:http://t.invalid/announce4:infod6:lengthi40000e4:name5:a.mkv"
                             "12:piece lengthi32768e6:pieces40:" +
                             std::string(40, 'x') + "ee";

class TorrentDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestDesktop::SetUpHome(); }
    static void TearDownTestSuite() { TestDesktop::TearDownHome(); }

    void SetUp() override
    {
        TestDesktop::EmptyDesktop();
        server.server().Post("/download1.php", [](const httplib::Request& req, httplib::Response& res) {
            if (req.body.find("id=7&") != std::string::npos)
                res.set_content(kTorrent, "application/x-bittorrent");
            else
                res.set_content("<html><body>下载失败</body></html>", "text/html; charset=utf-8");
        });
        server.start();
        SetSiteHosts({server.host(), server.host(), server.host()});
        ASSERT_TRUE(runDir.isValid());
        SetRunDirectory(runDir.path());
        Velmora::get().setFileOpenerForTests([this](const QString& path) { opened << path; });

        main = std::make_unique<MainWindow>();
        main->show();
        addFilm(0, "雾港/来信");
        addFilm(1, "北纬\\三十度");
        main->setCurrentPage(0);

        // Built without its creation steps: no loader refills the list.
        window = new DetailWindow;
        window->show();
        ReportList* list = window->torrentList();
        addTorrent("雾港来信.720p.mkv", "7", "1b20&ref=home");
        addTorrent("更多资源", "", "");
        addTorrent("下架的种子", "8", "dead");
        list->selectRow(0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers());
        delete window;
        main.reset();
        Velmora::get().setFileOpenerForTests({});
        SetRunDirectory({});
    }

    void addFilm(int page, const char* title)
    {
        ReportList* list = main->filmList(page);
        const int row = list->appendRow();
        list->setCell(row, kFilmTitle, Gbk(title));
        list->selectRow(row);
    }
    void addTorrent(const char* title, const char* id, const char* uhash)
    {
        ReportList* list = window->torrentList();
        const int row = list->appendRow();
        list->setCell(row, kTorrentTitle, Gbk(title));
        list->setCell(row, kTorrentId, id);
        list->setCell(row, kTorrentUhash, uhash);
    }
    void setSetting(const char* value)
    {
        WriteFile(runDir.filePath("config.ini"), QByteArray("[xiazaidakai]\nxiazaidakai=") + value + "\n");
    }

    // Presses "下载BT" and waits until its worker has ended.
    void pressDownload()
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("超级按钮_下载")), Qt::LeftButton);
        EXPECT_TRUE(WaitForWorkers());
    }

    std::vector<std::string> postedBodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& r : server.requests()) {
            if (r.method == "POST" && r.target == "/download1.php")
                bodies.push_back(r.body);
        }
        return bodies;
    }

    static QString desktop() { return TestDesktop::desktop(); }
    static QString onDesktop(const char* name) { return TestDesktop::onDesktop(name); }

    QTemporaryDir runDir;
    QStringList opened;
    std::unique_ptr<MainWindow> main;
    DetailWindow* window = nullptr;
    LoopbackServer server;
};

TEST_F(TorrentDownloadTest, ButtonPostsTheSelectedRowAndSavesTheTorrentWhereTheUserSaid)
{
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop());
    DialogOffer offer;
    ModalAnswers answers;
    answers.then(AnswerFileDialog(&offer, onDesktop("雾港.torrent")));
    pressDownload();

    ASSERT_TRUE(offer.seen);
    EXPECT_EQ(offer.fileName, QStringLiteral("雾港_来信.torrent"));
    EXPECT_EQ(offer.folder, desktop());
    EXPECT_EQ(offer.filter, QStringLiteral("BT文件(*.torrent)"));
    EXPECT_EQ(offer.suffix, QStringLiteral("torrent"));
    EXPECT_TRUE(offer.saveStyle);

    ASSERT_EQ(postedBodies(),
              (std::vector<std::string>{"action=download&id=7&uhash=1b20&ref=home&imageField.x=81&imageField.y=26"}));
    const auto request = server.requests().back();
    EXPECT_EQ(request.headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(FileBytes(onDesktop("雾港.torrent")).toStdString(), kTorrent);
    EXPECT_TRUE(opened.isEmpty());  // no setting file: saved only
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST_F(TorrentDownloadTest, ASavedTorrentIsKeptInTheLibraryAndMarkedInTheList)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("library.sqlite");
    Velmora::get().library().open(file);
    ASSERT_TRUE(WaitForWorkers());
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, onDesktop("雾港.torrent")));
    pressDownload();

    const std::vector<DownloadRecord> kept = Library::open(file)->downloads();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, DownloadKind::Torrent);
    EXPECT_EQ(kept[0].filmId, "7");
    EXPECT_EQ(kept[0].filmTitle, Gbk("雾港/来信"));
    EXPECT_EQ(kept[0].itemTitle, Gbk("雾港来信.720p.mkv"));
    EXPECT_EQ(kept[0].itemId, "1b20&ref=home");
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(kept[0].path)), onDesktop("雾港.torrent"));
    const ListModel& rows = window->torrentList()->rows();
    EXPECT_EQ(rows.marks(0), ListModel::kDownloaded);
    EXPECT_EQ(rows.marks(2), 0);
    Velmora::get().library().openNone();
}

TEST_F(TorrentDownloadTest, SortedListsDownloadTheTorrentAndNameTheFilmPickedOnScreen)
{
    // A film and a torrent that sort to the top, appended after the ones selected.
    ReportList* films = main->filmList(0);
    films->appendRows({{{}, Gbk("Alpha"), "", "/alpha"}}, kFilmNumber);
    ReportList* torrents = window->torrentList();
    torrents->appendRows(
        {TorrentRowCells({Gbk("小.[1GB]"), "5", "small"}), TorrentRowCells({Gbk("大.[8GB]"), "7", "big"})},
        kTorrentNumber);
    const auto clickHeader = [](ReportList* list, int column) {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(films, kFilmTitle);       // "Alpha" before the Chinese title
    clickHeader(torrents, kTorrentSize);  // the largest first
    films->setCurrentIndex(films->model()->index(0, kFilmTitle));
    torrents->setCurrentIndex(torrents->model()->index(0, kTorrentTitle));

    DialogOffer offer;
    ModalAnswers answers;
    answers.then(AnswerFileDialog(&offer, onDesktop("alpha.torrent")));
    pressDownload();
    EXPECT_EQ(offer.fileName, QStringLiteral("Alpha.torrent"));
    EXPECT_EQ(postedBodies(),
              (std::vector<std::string>{"action=download&id=7&uhash=big&imageField.x=81&imageField.y=26"}));
    EXPECT_EQ(FileBytes(onDesktop("alpha.torrent")).toStdString(), kTorrent);
}

TEST_F(TorrentDownloadTest, TheOfferedNameIsTheTitleSelectedOnMainWindowsCurrentPageNow)
{
    struct Case {
        int page;
        bool selected;
        const char* offered;
    };
    const Case cases[] = {{1, true, "北纬_三十度.torrent"}, {0, true, "雾港_来信.torrent"}, {2, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        main->setCurrentPage(c.page);
        DialogOffer offer;
        ModalAnswers answers;
        answers.then(AnswerFileDialog(&offer, {}));  // cancel
        pressDownload();
        ASSERT_TRUE(offer.seen);
        EXPECT_EQ(offer.fileName, QString::fromUtf8(c.offered));
    }
    EXPECT_TRUE(postedBodies().empty());  // a cancelled dialog sends nothing
}

TEST_F(TorrentDownloadTest, TheNameTheUserConfirmsEndsInTorrent)
{
    struct Case {
        const char* typed;
        const char* saved;
        bool exists;  // the saved name is taken: the dialog asks about that file
    };
    // Qt's own default suffix goes only to a name without a dot.
    const Case cases[] = {
        {"The.Matrix.1999.1080p", "The.Matrix.1999.1080p.torrent", false},
        {"film.desktop", "film.desktop.torrent", false},
        {"upper.TORRENT", "upper.TORRENT", false},
        {"film.v2", "film.v2.torrent", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TestDesktop::EmptyDesktop();
        if (c.exists)
            WriteFile(onDesktop(c.saved), "the user's old file");
        ModalAnswers answers;
        answers.then(AnswerFileDialog(nullptr, onDesktop(c.typed)));
        if (c.exists)
            answers.then(ConfirmReplace());
        pressDownload();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromUtf8(c.saved)});
        EXPECT_EQ(FileBytes(onDesktop(c.saved)).toStdString(), kTorrent);
    }
}

TEST_F(TorrentDownloadTest, TheDialogOpensOnTheDesktopElseTheDownloadFolderNeverHome)
{
    const QString home = QDir::homePath();
    const QString downloads = QDir(home).filePath(QStringLiteral("Downloads"));
    const QString userDirs = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs"));
    struct Case {
        const char* what;
        bool desktopFolder;
        const char* userDirsFile;  // nullptr: none
        QString folder;
    };
    const Case cases[] = {
        {"a desktop folder", true, nullptr, desktop()},
        {"no desktop folder", false, nullptr, downloads},
        {"a desktop that is the home folder", true, "XDG_DESKTOP_DIR=\"$HOME/\"\n", downloads},
        {"desktop and downloads both the home folder", true, "XDG_DESKTOP_DIR=\"$HOME\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n",
         downloads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(downloads).removeRecursively();
        if (!c.desktopFolder)
            QDir(desktop()).removeRecursively();
        QDir().mkpath(QFileInfo(userDirs).path());
        QFile::remove(userDirs);
        if (c.userDirsFile)
            WriteFile(userDirs, c.userDirsFile);
        DialogOffer offer;
        ModalAnswers answers;
        answers.then(AnswerFileDialog(&offer, {}));
        pressDownload();
        ASSERT_TRUE(offer.seen);
        EXPECT_EQ(offer.folder, c.folder);
        EXPECT_NE(offer.folder, home);
        EXPECT_TRUE(QFileInfo(offer.folder).isDir());
        QFile::remove(userDirs);
        TestDesktop::EmptyDesktop();
    }
    QDir(downloads).removeRecursively();
}

TEST_F(TorrentDownloadTest, TheSettingDecidesWhetherTheSavedFileIsOpened)
{
    struct Case {
        const char* setting;  // nullptr: no config.ini
        bool opens;
    };
    const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no file");
        QFile::remove(runDir.filePath("config.ini"));
        if (c.setting)
            setSetting(c.setting);
        opened.clear();
        const QString target = onDesktop("film") + QString::number(++n) + ".torrent";
        ModalAnswers answers;
        answers.then(AnswerFileDialog(nullptr, target));
        pressDownload();
        ASSERT_TRUE(QFile::exists(target));
        EXPECT_EQ(opened, c.opens ? QStringList{target} : QStringList{});
    }
}

TEST_F(TorrentDownloadTest, DoubleClickAndEnterDownloadOnTheWindowThread)
{
    setSetting("1");
    ReportList* list = window->torrentList();
    const QPoint onRow = list->visualRect(list->cellIndex(0, kTorrentTitle)).center();
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"double click",
         [&] {
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
         }},
        {"enter",
         [&] {
             QTest::keyClick(list, Qt::Key_Return);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        list->selectRow(0);
        opened.clear();
        const QString target = onDesktop("key") + QString::number(++n) + ".torrent";
        ModalAnswers answers;
        answers.then(AnswerFileDialog(nullptr, target));
        c.act();
        // The run goes on a worker; the window keeps serving meanwhile.
        EXPECT_TRUE(WaitForWorkers());
        EXPECT_EQ(FileBytes(target).toStdString(), kTorrent);
        EXPECT_EQ(opened, QStringList{target});
    }
}

TEST_F(TorrentDownloadTest, AFailedRequestLeavesAnExistingFileAsItWasAndSaysSo)
{
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    setSetting("1");
    const QString target = onDesktop("kept.torrent");
    WriteFile(target, "the user's old file");

    NoticeSeen notice;
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, target)).then(ConfirmReplace()).then(AnswerNotice(&notice));
    pressDownload();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(notice.text, QStringLiteral("BT文件下载失败，请稍后重试"));
    EXPECT_EQ(notice.reason, QStringLiteral("无法连接 127.0.0.1:1：连接被拒绝"));
    EXPECT_TRUE(notice.modal);
    EXPECT_EQ(FileBytes(target), QByteArray("the user's old file"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TorrentDownloadTest, AnAnswerThatIsNoTorrentCreatesNoFile)
{
    setSetting("1");
    window->torrentList()->selectRow(2);  // a torrent the site answers with an error page
    const QString target = onDesktop("none.torrent");
    NoticeSeen notice;
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, target)).then(AnswerNotice(&notice));
    pressDownload();
    EXPECT_EQ(postedBodies(),
              (std::vector<std::string>{"action=download&id=8&uhash=dead&imageField.x=81&imageField.y=26"}));
    EXPECT_EQ(notice.text, QStringLiteral("BT文件下载失败，请稍后重试"));
    EXPECT_EQ(notice.reason, QString::fromStdString(server.host()) + QStringLiteral(" 返回的不是所要的文件"));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(opened.isEmpty());
}

// A link of the page that is not a torrent (no id and uhash) is never posted:
// the user is told so, for the download and the magnet link alike.
TEST_F(TorrentDownloadTest, ARowThatIsNoTorrentSendsNothingAndSaysSo)
{
    window->torrentList()->selectRow(1);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"download",
         [&] {
             pressDownload();
         }},
        {"magnet",
         [&] {
             window->copyMagnetLink();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeSeen notice;
        ModalAnswers answers;
        answers.then(AnswerNotice(&notice));  // no dialog before it
        c.act();
        EXPECT_TRUE(WaitForWorkers());
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_EQ(notice.text, QStringLiteral("这一行不是种子文件"));
        EXPECT_EQ(notice.reason, QString());
        EXPECT_TRUE(notice.modal);
    }
    EXPECT_TRUE(server.requests().empty());
}

// A saved torrent says where it went, with a button that opens its folder;
// "下载并打开" without a program for torrents says so; the next dialog opens
// in the folder used last, which config.ini keeps.
TEST_F(TorrentDownloadTest, ASavedTorrentSaysWhereItWentAndTheNextDialogOpensThere)
{
    setSetting("1");
    Velmora::get().setFileOpenerForTests([this](const QString& path) { opened << path; }, false);
    QTemporaryDir elsewhere;
    const QString folder = elsewhere.filePath(QStringLiteral("种子, 新目录 %20"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/film.torrent");
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, target));
    SavedFileNote* note = window->savedFileNote();
    EXPECT_FALSE(note->isVisible());
    pressDownload();
    PumpEvents(50);
    EXPECT_EQ(FileBytes(target).toStdString(), kTorrent);
    EXPECT_EQ(opened, QStringList{target});
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("已保存：") + target + QStringLiteral("。没有能打开BT文件的程序"));

    opened.clear();
    QTest::mouseClick(note->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{folder});

    DialogOffer offer;
    answers.then(AnswerFileDialog(&offer, {}));
    pressDownload();
    ASSERT_TRUE(offer.seen);
    EXPECT_EQ(offer.folder, folder);
    // Once that folder is gone, the desktop again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    DialogOffer after;
    answers.then(AnswerFileDialog(&after, {}));
    pressDownload();
    ASSERT_TRUE(after.seen);
    EXPECT_EQ(after.folder, desktop());
}

TEST_F(TorrentDownloadTest, AFileThatCannotBeWrittenChangesNothingAndSaysSo)
{
    setSetting("1");
    // A "folder" that is a plain file: nothing can be created inside it.
    const QString notAFolder = onDesktop("plain");
    WriteFile(notAFolder, "x");
    const QString target = notAFolder + "/film.torrent";
    NoticeSeen notice;
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, target)).then(AnswerNotice(&notice));
    pressDownload();
    EXPECT_EQ(postedBodies().size(), 1u);
    EXPECT_EQ(notice.text, QStringLiteral("文件无法保存，请换个位置"));
    EXPECT_EQ(notice.reason, QStringLiteral("Not a directory"));  // the system's reason
    EXPECT_TRUE(notice.modal);
    EXPECT_EQ(FileBytes(notAFolder), QByteArray("x"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files), QStringList{"plain"});  // no temporary file left
}

TEST_F(TorrentDownloadTest, NoSelectedRowGivesNoticeSixAndAnEmptyListNothing)
{
    struct Case {
        const char* name;
        bool emptyList;
        const char* notice;  // nullptr: nothing shown
    };
    const Case cases[] = {{"rows, none selected", false, "请先选中要下载的BT文件"}, {"no rows", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportList* list = window->torrentList();
        list->clearSelection();
        if (c.emptyList)
            list->deleteAllRows();
        NoticeSeen notice;
        ModalAnswers answers;
        if (c.notice)
            answers.then(AnswerNotice(&notice));
        pressDownload();
        EXPECT_EQ(answers.unexpected(), 0);  // no dialog, no other notice
        EXPECT_TRUE(answers.done());
        if (c.notice) {
            EXPECT_EQ(notice.text, QString::fromUtf8(c.notice));
            EXPECT_EQ(notice.reason, QString());
            EXPECT_TRUE(notice.modal);
        }
        emit list->doubleClicked();  // the same from a double click
        EXPECT_TRUE(WaitForWorkers());
        EXPECT_EQ(answers.unexpected(), c.notice ? 1 : 0);
    }
    EXPECT_TRUE(postedBodies().empty());
}

TEST_F(TorrentDownloadTest, AStalledSiteNeitherFreezesTheWindowsNorOutlivesTheWindow)
{
    RawSocketServer stalled;  // accepts, reads, never answers
    SetSiteHosts({stalled.host(), stalled.host(), stalled.host()});
    const QString target = onDesktop("stalled.torrent");
    WriteFile(target, "the user's old file");

    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, target)).then(ConfirmReplace());
    ReportList* list = window->torrentList();
    emit list->doubleClicked();
    ASSERT_TRUE(WaitUntil([&] { return !stalled.requests().empty(); }));  // the dialog runs meanwhile

    // The request hangs; the window thread keeps serving, and a second start is ignored.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    PumpEvents(300);
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(window->torrentDownloadRunning());
    emit list->doubleClicked();
    EXPECT_EQ(RunningWorkerCount(), 1);

    // Closing the window ends the download at once; the old file stays.
    window->close();
    EXPECT_TRUE(WaitForWorkers(3000));
    EXPECT_EQ(answers.unexpected(), 0);  // no notice for a download the user ended
    EXPECT_EQ(FileBytes(target), QByteArray("the user's old file"));
    window = nullptr;  // deleted on close
}

TEST(ProposedTorrentFileNameTest, MarkupGoesAndTheNameIsATorrentFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"雾港来信", "雾港来信.torrent"},
        {"AC/DC", "AC_DC.torrent"},
        {"a\\b/c", "a_b_c.torrent"},
        {"", ""},
        {"..", ""},
        // The home page's markup never reaches the file name; the list keeps it.
        {"<font color=\"#CC0000\">星河/拾荒者</font>", "星河_拾荒者.torrent"},
        {"A &amp; B", "A & B.torrent"}};
    for (const auto& [title, name] : cases)
        EXPECT_EQ(ProposedTorrentFileName(Gbk(title)), QString::fromUtf8(name)) << title;
}

}  // namespace
