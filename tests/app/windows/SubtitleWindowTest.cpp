// The subtitle window as a user meets it, against a loopback subtitle site:
// layout, the search for the title selected in MainWindow, notices 3 and 4,
// downloads through the save dialog, and every way a download can fail
// without touching the user's files.
#include "app/windows/SubtitleWindow.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/SavedFileNote.h"
#include "app/windows/UnpackWindow.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/SiteConfig.h"
#include "library/Library.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"
#include "support/RawSocketServer.h"
#include "support/TestDesktop.h"
#include "support/WorkerWait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Content type of the search and detail pages served below.
constexpr const char* kHtml = "text/html; charset=utf-8";
// The body served for every archive except ids 105 to 108; the extension test treats it as a RAR.
const std::string kArchive = std::string("Rar!\x1A\x07\x00", 7) + std::string("\xCF\x90\x73\x00\x00\x0D", 6) + "subs";
// The body served for id 108, which the extension test treats as the ZIP.
const std::string kZipArchive = std::string("PK\x03\x04\x14\x00", 6) + "subs";

// Builds one result row as the site's search page lays it out. The id goes into the detail link,
// the title goes unescaped into both the title attribute and the bold text, and the count gets its
// own cell.
std::string ResultItem(const std::string& id, const std::string& title, const std::string& count)
{
    return "<tr><td class=\"name\"><a href=\"/detail/" + id + ".html\" target=\"_blank\" title=\"" + title + "\"><b>" +
           title + "</b></a></td>\n<td class=\"count\"><span class=\"icon\"></span>" + count + "</td></tr>\n";
}

// Three results; the second title carries a path separator and an entity.
const std::string kThreeResults = "<table>\n" + ResultItem("101", "沙漠里的钢琴 中英双字", "1532") +
                                  ResultItem("102", "A.Piano/Desert &amp; 简体", "867") +
                                  ResultItem("103", "沙漠里的钢琴 英文", "45") + "</table>\n";

// Page 101 links its archive; 102 and 103 too; 104 has no link; 105's archive
// is an HTML page, 106's is empty, 107's is missing (404); 108's is a ZIP.
const std::string kFailingResults = "<table>\n" + ResultItem("101", "好的", "1") + ResultItem("104", "无链接", "2") +
                                    ResultItem("105", "网页", "3") + ResultItem("106", "空白", "4") +
                                    ResultItem("107", "丢失", "5") + "</table>\n";

class SubtitleWindowTest : public ::testing::Test {
protected:
    // The test home, and with it the desktop folder, is set up once for the suite and emptied
    // before each test.
    static void SetUpTestSuite() { TestDesktop::SetUpHome(); }
    static void TearDownTestSuite() { TestDesktop::TearDownHome(); }

    void SetUp() override
    {
        TestDesktop::EmptyDesktop();
        // The dialogs keep their last folder in config.ini: a file of the test's own.
        ASSERT_TRUE(configDir.isValid());
        SetConfigFileOption(configDir.filePath(QStringLiteral("config.ini")));
        main = std::make_unique<MainWindow>();
        main->show();
        main->move(120, 60);
    }
    void TearDown() override
    {
        // Workers are awaited first. Then the subtitle window the program holds is deleted
        // (nothing happens when none is held) and deferred deletes are flushed, before the main
        // window goes and the config file option is cleared.
        EXPECT_TRUE(WaitForWorkers());
        delete Velmora::get().subtitleWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        SetConfigFileOption({});
    }
    QTemporaryDir configDir;

    // Starts the loopback subtitle site with `searchPage` as every search's answer.
    void serve(const std::string& searchPage)
    {
        // Every search gets the same page whatever it asks for; the tests tell searches apart by
        // their request targets.
        site.server().Get("/search", [searchPage](const httplib::Request&, httplib::Response& res) {
            res.set_content(searchPage, kHtml);
        });
        // Page 104 says the subtitle was removed and has no link. Every other page links
        // /download/<id>/sub.rar.
        site.server().Get(R"(/detail/(\d+)\.html)", [](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1].str();
            if (id == "104")
                res.set_content("<p>该字幕已被删除</p>", kHtml);
            else
                res.set_content("<h1>字幕</h1><a href=\"/download/" + id + "/sub.rar\">下载</a>", kHtml);
        });
        // Archive answers by id: 105 an HTML page, 106 an empty body, 107 a 404, 108 the ZIP, and
        // any other id the default archive.
        site.server().Get(R"(/download/(\d+)/sub\.rar)", [](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1].str();
            if (id == "105")
                res.set_content("<html><body>文件不存在</body></html>", kHtml);
            else if (id == "106")
                res.set_content("", "application/octet-stream");
            else if (id == "107")
                res.status = 404;
            else if (id == "108")
                res.set_content(kZipArchive, "application/octet-stream");
            else
                res.set_content(kArchive, "application/octet-stream");
        });
        site.start();
        // The subtitle site is the second of the three hosts; the other two name an unused
        // loopback port.
        SetSiteHosts({"127.0.0.1:1", site.host(), "127.0.0.1:1"});
    }

    // Puts `title` as the selected row of MainWindow's page `page`.
    void selectFilm(int page, const char* title)
    {
        ReportList* list = main->filmList(page);
        // Adds a new row on each call, so two calls on one page leave the second title selected.
        const int row = list->appendRow();
        list->setCell(row, kFilmTitle, Gbk(title));
        list->selectRow(row);
        // The page made current is the one whose selected title the subtitle window searches for.
        main->setCurrentPage(page);
    }

    // Opens the window as "下载字幕" does and waits until its search ended.
    SubtitleWindow* openAndSearch()
    {
        // The program keeps the window it opened, so the test reads it back rather than being
        // handed it.
        OpenSubtitleWindow();
        SubtitleWindow* window = Velmora::get().subtitleWindow();
        EXPECT_NE(window, nullptr);
        // The search runs on a worker, so the list is final once the workers have ended.
        EXPECT_TRUE(WaitForWorkers());
        return window;
    }

    // Waits until the window's download (if any) ended.
    static void waitForDownload(SubtitleWindow* window)
    {
        // Both must hold: the window no longer reports a download, and no worker remains.
        EXPECT_TRUE(WaitUntil([&] { return !window->downloading() && RunningWorkerCount() == 0; }));
    }

    std::vector<std::string> targets() const
    {
        std::vector<std::string> all;
        for (const auto& r : site.requests())
            all.push_back(r.target);
        return all;
    }

    static QString desktop() { return TestDesktop::desktop(); }
    static QString onDesktop(const char* name) { return TestDesktop::onDesktop(name); }

    std::unique_ptr<MainWindow> main;
    LoopbackServer site;
};

// Finds a control of the window by its UTF-8 object name. Returns null when no child matches the
// name or the type.
template <class T = QWidget> T* Control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromUtf8(name));
}

TEST_F(SubtitleWindowTest, ControlsHaveTheirPlacesSizesTextsAndColumns)
{
    SubtitleWindow window;
    EXPECT_EQ(window.size(), QSize(713, 241));
    EXPECT_EQ(window.windowTitle(), QString());
    struct Expected {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Expected controls[] = {
        {"超级列表框1", {8, 8, 696, 192}, nullptr},
        {"透明标签1", {352, 204, 152, 32}, "双击下载对应字幕"},
        {"超级按钮_下载字幕", {528, 208, 72, 26}, "下载选中"},
        {"超级按钮_关闭", {632, 208, 72, 26}, "关闭"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = Control(&window, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        // The list's entry has no text and is neither a label nor a button, so only its place is
        // checked.
        if (auto* label = qobject_cast<QLabel*>(w))
            EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        if (auto* button = qobject_cast<QPushButton*>(w))
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
    }
    ReportList* list = window.list();
    const QStringList headers = {"序号", "标题", "URL", "下载次数"};
    // A width of 0 marks the URL column, which must be hidden rather than sized.
    const int widths[] = {40, 570, 0, 60};
    ASSERT_EQ(list->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(list->isColumnHidden(c), widths[c] == 0);
        if (widths[c])
            EXPECT_EQ(list->columnWidth(c), widths[c]);
    }
}

TEST_F(SubtitleWindowTest, SearchesTheSelectedTitleAndNumbersTheRowsBesideMainWindow)
{
    serve(kThreeResults);
    // The search-results page is current and its second row selected: that
    // title is searched, whatever other pages hold.
    selectFilm(0, "雾港来信");
    // Two rows go to page 2 and the later one is selected. Page 2 is also made current last.
    selectFilm(2, "别的电影");
    selectFilm(2, "沙漠里的钢琴");
    ModalAnswers answers;
    SubtitleWindow* window = openAndSearch();
    ASSERT_NE(window, nullptr);

    // Exactly one search request, whose query is the encoded title of page 2's selected row.
    EXPECT_EQ(targets(), std::vector<std::string>{"/search?q=%E6%B2%99%E6%BC%A0%E9%87%8C%E7%9A%84%E9%92%A2%E7%90%B4"});
    // Rows are numbered from 1. Titles keep their entity text as the page had it, and the page id
    // is the number in each detail link.
    EXPECT_EQ(ListRows(window->list(), {kSubtitleNumber, kSubtitleTitle, kSubtitlePageId, kSubtitleDownloads}),
              (Rows{{"1", "沙漠里的钢琴 中英双字", "101", "1532"},
                    {"2", "A.Piano/Desert &amp; 简体", "102", "867"},
                    {"3", "沙漠里的钢琴 英文", "103", "45"}}));
    // Subtitle rows have a fixed 25 px height.
    EXPECT_EQ(window->list()->rowHeight(), 25);
    EXPECT_EQ(answers.unexpected(), 0);  // no notice when something was found

    const QPoint mainPlace = main->frameGeometry().topLeft();
    // Placed 100 px right of and 200 px below the main window's frame corner, and it follows when
    // the main window moves.
    EXPECT_EQ(window->frameGeometry().topLeft(), mainPlace + QPoint(100, 200));
    EXPECT_EQ(Velmora::get().subtitleWindow(), window);
    main->move(300, 40);
    EXPECT_EQ(window->frameGeometry().topLeft(), main->frameGeometry().topLeft() + QPoint(100, 200));
}

TEST_F(SubtitleWindowTest, AFullListTakesTheFirstResultsAndSaysSo)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    ModalAnswers answers;
    // Made directly so that the row limit can be set before created() starts the search.
    auto* window = new SubtitleWindow();
    // Only two of the three results fit: the third is dropped and the note says so.
    window->list()->setRowLimit(2);
    window->show();
    window->created();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(ListRows(window->list(), {kSubtitleNumber, kSubtitleTitle, kSubtitlePageId, kSubtitleDownloads}),
              (Rows{{"1", "沙漠里的钢琴 中英双字", "101", "1532"}, {"2", "A.Piano/Desert &amp; 简体", "102", "867"}}));
    EXPECT_EQ(window->list()->noteText(), QStringLiteral("列表已满 2 行，其余未显示"));
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST_F(SubtitleWindowTest, ATitleWithTheSitesMarkupIsSearchedAsPlainText)
{
    serve(kThreeResults);
    // The title carries font tags, yet the request must be the same as for the plain title.
    selectFilm(0, "<font color=\"#CC0000\">沙漠里的钢琴</font>");
    openAndSearch();
    EXPECT_EQ(targets(), std::vector<std::string>{"/search?q=%E6%B2%99%E6%BC%A0%E9%87%8C%E7%9A%84%E9%92%A2%E7%90%B4"});
}

TEST_F(SubtitleWindowTest, NothingFoundGivesNoticeFourAndTheListSaysWhy)
{
    struct Case {
        const char* name;
        bool siteUp;
        std::string page;
        const char* emptyText;  // the start of the grey text
        bool reason;            // the notice names it too
    };
    // Two causes of an empty list: a page with no results, and a site that refuses the connection.
    const Case cases[] = {
        {"no subtitle", true, "<p>没有找到相关字幕</p>", "当前影片无可用字幕下载", false},
        {"refused", false, "", "无法连接", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a server of its own, started even when the case names port 1 instead.
        LoopbackServer own;
        own.server().Get("/search",
                         [&c](const httplib::Request&, httplib::Response& res) { res.set_content(c.page, kHtml); });
        own.start();
        // Only the second host changes, between the live server and the refusing port.
        SetSiteHosts({"127.0.0.1:1", c.siteUp ? own.host() : "127.0.0.1:1", "127.0.0.1:1"});
        selectFilm(0, "回声山谷");
        NoticeSeen notice;
        ModalAnswers answers;
        answers.then(AnswerNotice(&notice));
        SubtitleWindow* window = openAndSearch();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(notice.text, QStringLiteral("当前影片无可用字幕下载"));
        EXPECT_TRUE(notice.modal);
        EXPECT_EQ(window->list()->rowCount(), 0);
        // The grey text is checked only by its start.
        EXPECT_TRUE(window->list()->emptyText().startsWith(QString::fromUtf8(c.emptyText)))
            << window->list()->emptyText().toStdString();
        // A refused site gives the notice the grey text as its reason; a page without results
        // gives it no reason.
        EXPECT_EQ(notice.reason, c.reason ? window->list()->emptyText() : QString());
        window->close();
    }
}

TEST_F(SubtitleWindowTest, ClosingStopsTheSearchAndShowsNoNotice)
{
    RawSocketServer silent;  // takes the search and never answers
    SetSiteHosts({"127.0.0.1:1", silent.host(), "127.0.0.1:1"});
    selectFilm(0, "回声山谷");
    ModalAnswers answers;
    OpenSubtitleWindow();
    QPointer<SubtitleWindow> window = Velmora::get().subtitleWindow();
    // Waits until the silent server holds the search, so the window is closed while the request is
    // still open.
    ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(10)));
    Control<QPushButton>(window, "超级按钮_关闭")->click();
    // The program forgets the window as soon as it closes.
    EXPECT_EQ(Velmora::get().subtitleWindow(), nullptr);
    EXPECT_EQ(Velmora::get().subtitleWindow(), nullptr);
    EXPECT_TRUE(WaitForWorkers());
    PumpEvents(50);
    // No modal window of any kind came up, neither an answered one nor an unexpected one.
    EXPECT_EQ(answers.answered() + answers.unexpected(), 0);
}

TEST_F(SubtitleWindowTest, OpeningAgainReplacesTheOpenWindow)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    // A QPointer, so the test can see the first window being deleted.
    QPointer<SubtitleWindow> first = openAndSearch();
    ASSERT_EQ(first->list()->rowCount(), 3);
    SubtitleWindow* second = openAndSearch();
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->list()->rowCount(), 3);
    // The first window goes by deferred delete, so pending deletes are flushed on each check.
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    // Each opening made its own search.
    EXPECT_EQ(targets().size(), 2u);
}

TEST_F(SubtitleWindowTest, DownloadWithoutASelectedRowGivesNoticeThreeAndWithoutRowsNothing)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    ASSERT_EQ(window->list()->rowCount(), 3);
    // Rows remain but none is selected, so the button gives notice 3 as a modal window.
    window->list()->clearSelection();
    NoticeSeen notice;
    {
        ModalAnswers answers;
        answers.then(AnswerNotice(&notice));
        window->downloadButton()->click();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
    }
    EXPECT_EQ(notice.text, QStringLiteral("请先选中要下载的字幕"));
    EXPECT_TRUE(notice.modal);

    // With no rows at all the button does nothing: no notice, no download, and no request after
    // the search.
    window->list()->deleteAllRows();
    ModalAnswers none;
    window->downloadButton()->click();
    PumpEvents(50);
    EXPECT_EQ(none.unexpected(), 0);
    EXPECT_FALSE(window->downloading());
    EXPECT_EQ(targets().size(), 1u);  // the search only
}

TEST_F(SubtitleWindowTest, DoubleClickEnterAndTheButtonSaveTheArchiveWhereTheUserSaid)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    ReportList* list = window->list();
    ASSERT_EQ(list->rowCount(), 3);
    // The dialog's proposed folder is checked against the test desktop, so the two must be the
    // same folder.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop());
    // The center of row 1's title cell, where the double click lands.
    const QPoint onSecondRow = list->visualRect(list->cellIndex(1, kSubtitleTitle)).center();
    struct Case {
        const char* how;
        const char* typed;  // what the user types as the name
        const char* saved;  // the file that results
        std::function<void()> act;
    };
    // Three ways to download the selected row: a double click on it, Return in the list, and the
    // button. A name typed without an extension is saved with .rar added.
    const Case cases[] = {
        {"double click", "typed without extension", "typed without extension.rar",
         [&] {
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onSecondRow);
         }},
        {"enter", "by key.rar", "by key.rar",
         [&] {
             QTest::keyClick(list, Qt::Key_Return);
         }},
        {"button", "by button.rar", "by button.rar",
         [&] {
             window->downloadButton()->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Row 1 is selected again for each case; it is also the row the double click hits.
        list->selectRow(1);
        DialogOffer offer;
        ModalAnswers answers;
        // Records what the save dialog offered and answers it with the typed name on the desktop.
        answers.then(AnswerFileDialog(&offer, onDesktop(c.typed)));
        c.act();
        waitForDownload(window);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        ASSERT_TRUE(offer.seen);
        // The row's title with its markup decoded and its separator made safe.
        EXPECT_EQ(offer.fileName, QStringLiteral("A.Piano_Desert & 简体.rar"));
        EXPECT_EQ(offer.folder, desktop());
        // For a row serving the default archive, the dialog offers the RAR filter and suffix.
        EXPECT_EQ(offer.filter, QStringLiteral("压缩文件(*.rar)"));
        EXPECT_EQ(offer.suffix, QStringLiteral("rar"));
        EXPECT_TRUE(offer.saveStyle);
        EXPECT_EQ(FileBytes(onDesktop(c.saved)).toStdString(), kArchive);
        // The last two requests are the detail page and then the archive it links.
        EXPECT_EQ(targets().back(), "/download/102/sub.rar");
        EXPECT_EQ(targets()[targets().size() - 2], "/detail/102.html");
        // The button is enabled again once the download has ended.
        EXPECT_TRUE(window->downloadButton()->isEnabled());
        // The window says where the archive went.
        EXPECT_TRUE(window->savedFileNote()->isVisible());
        EXPECT_EQ(window->savedFileNote()->text(), QStringLiteral("已保存：") + onDesktop(c.saved));
        EXPECT_EQ(window->savedFileNote()->folder(), desktop());
        // And opens the archive to unpack its subtitles.
        bool unpacking = false;
        // Looks through every top-level window for a visible unpack window opened on the saved
        // file.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* unpack = qobject_cast<UnpackWindow*>(widget); unpack && unpack->isVisible())
                unpacking = unpacking || unpack->archivePath() == onDesktop(c.saved);
        EXPECT_TRUE(unpacking);
    }
}

TEST_F(SubtitleWindowTest, ASavedArchiveIsKeptInTheLibrary)
{
    QTemporaryDir folder;
    // A library in a temporary folder, opened before the download so that the saved archive is
    // recorded there.
    const QString file = folder.filePath("library.sqlite");
    Velmora::get().library().open(file);
    ASSERT_TRUE(WaitForWorkers());
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    window->list()->selectRow(1);
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, onDesktop("kept.rar")));
    window->downloadButton()->click();
    waitForDownload(window);
    // Workers are awaited again before the library file is read.
    ASSERT_TRUE(WaitForWorkers());

    // A separate open of the same file reads back what was written.
    const std::vector<DownloadRecord> kept = Library::open(file)->downloads();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, DownloadKind::Subtitle);
    EXPECT_EQ(kept[0].filmTitle, Gbk("沙漠里的钢琴"));
    // The item id is the result's page id, which is 102 for row 1.
    EXPECT_EQ(kept[0].itemId, "102");
    EXPECT_FALSE(kept[0].itemTitle.empty());
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(kept[0].path)), onDesktop("kept.rar"));
    // Closes the library so that later tests record nothing in it.
    Velmora::get().library().openNone();
}

TEST_F(SubtitleWindowTest, TheSavedArchiveTakesTheExtensionOfItsRealType)
{
    // Two results: 101 serves the default archive and 108 serves the ZIP.
    serve("<table>\n" + ResultItem("101", "雾港来信", "1") + ResultItem("108", "雾港来信", "2") + "</table>\n");
    selectFilm(0, "雾港来信");
    SubtitleWindow* window = openAndSearch();
    ASSERT_EQ(window->list()->rowCount(), 2);
    struct Case {
        const char* what;
        int row;             // 0: a RAR, 1: a ZIP
        const char* typed;   // the name the user confirms
        const char* taken;   // a file of the user's there already, or nullptr
        const char* second;  // the second dialog's answer when asked again; "" cancels
        QStringList files;   // the desktop afterwards
        QByteArray inTaken;  // what the taken file holds afterwards
    };
    // Names follow the bytes, not the typed extension. A ZIP typed as .rar saves as .zip, a RAR
    // named my.subs gets .rar added, and x.ZIP becomes x.rar. When the real name is already taken,
    // a second dialog asks again, proposing that name.
    const Case cases[] = {
        {"the proposed name, a ZIP", 1, "雾港来信.rar", nullptr, nullptr, {"雾港来信.zip"}, {}},
        {"a dotted name, a RAR", 0, "my.subs", nullptr, nullptr, {"my.subs.rar"}, {}},
        {"another archive's extension", 0, "x.ZIP", nullptr, nullptr, {"x.rar"}, {}},
        {"the real name is taken: replaced when the user says so",
         1,
         "taken.rar",
         "taken.zip",
         "taken.zip",
         {"taken.zip"},
         QByteArray::fromStdString(kZipArchive)},
        {"the real name is taken: kept when the user cancels", 1, "kept.rar", "kept.zip", "", {"kept.zip"}, "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty desktop, with the taken file written again when the case
        // has one.
        TestDesktop::EmptyDesktop();
        if (c.taken)
            WriteFile(onDesktop(c.taken), "mine");
        window->list()->selectRow(c.row);
        DialogOffer first, second;
        ModalAnswers answers;
        answers.then(AnswerFileDialog(&first, onDesktop(c.typed)));
        // A second dialog comes only when the real name is taken; an empty answer cancels it.
        if (c.second)
            answers.then(AnswerFileDialog(&second, *c.second ? onDesktop(c.second) : QString()));
        // Replacing is confirmed only when the second dialog was answered with a path.
        if (c.second && *c.second)
            answers.then(ConfirmReplace());
        window->downloadButton()->click();
        waitForDownload(window);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        // The first dialog proposes rar whatever the selected row serves.
        EXPECT_EQ(first.suffix, QStringLiteral("rar"));
        if (c.second) {
            EXPECT_EQ(second.fileName, QString::fromUtf8(c.taken));
            // The second dialog offers the taken name with the ZIP filter.
            EXPECT_EQ(second.filter, QStringLiteral("压缩文件(*.zip)"));
        }
        EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), c.files);
        const QByteArray saved =
            c.row == 0 ? QByteArray::fromStdString(kArchive) : QByteArray::fromStdString(kZipArchive);
        // The taken file holds the new ZIP when it was replaced and the user's "mine" when the
        // dialog was cancelled. Otherwise the saved file holds the served bytes.
        EXPECT_EQ(FileBytes(onDesktop(c.files.first().toUtf8().constData())), c.taken ? c.inTaken : saved);
    }
}

TEST_F(SubtitleWindowTest, CancellingTheDialogFetchesAndWritesNothing)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    window->list()->selectRow(0);
    DialogOffer offer;
    ModalAnswers answers;
    // An empty answer cancels the dialog.
    answers.then(AnswerFileDialog(&offer, {}));
    window->downloadButton()->click();
    waitForDownload(window);
    ASSERT_TRUE(offer.seen);
    // The proposed name is row 0's title with .rar added.
    EXPECT_EQ(offer.fileName, QStringLiteral("沙漠里的钢琴 中英双字.rar"));
    EXPECT_EQ(targets().back(), "/detail/101.html");  // the page, never the archive
    EXPECT_TRUE(QDir(desktop()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SubtitleWindowTest, ADownloadRunsOffTheWindowThreadOneAtATime)
{
    // The subtitle page never answers: the download stays in its first request.
    RawSocketServer silent;
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    // The search is already done; only now does the subtitle host turn silent, so the download's
    // first request stalls.
    SetSiteHosts({"127.0.0.1:1", silent.host(), "127.0.0.1:1"});
    window->list()->selectRow(0);
    ModalAnswers answers;
    window->downloadButton()->click();  // returns at once: the window stays responsive
    ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(10)));
    // The download is under way and its button is disabled while the request waits.
    EXPECT_TRUE(window->downloading());
    EXPECT_FALSE(window->downloadButton()->isEnabled());
    QTest::keyClick(window->list(), Qt::Key_Return);  // a second one is not started
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {},
                       window->list()->visualRect(window->list()->cellIndex(0, kSubtitleTitle)).center());
    PumpEvents(100);
    // Still one request: neither Return nor the double click started a second download.
    EXPECT_EQ(silent.requests().size(), 1u);

    // Closing the window ends the download without a word.
    window->close();
    EXPECT_TRUE(WaitForWorkers());
    PumpEvents(50);
    // Closing gave no notice and wrote no file.
    EXPECT_EQ(answers.answered() + answers.unexpected(), 0);
    EXPECT_TRUE(QDir(desktop()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SubtitleWindowTest, AFailedDownloadKeepsTheUsersFileAndSaysSo)
{
    serve(kFailingResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    ASSERT_EQ(window->list()->rowCount(), 5);
    struct Case {
        const char* name;
        int row;
        bool dialog;         // whether the dialog comes before the notice
        const char* text;    // the notice's text
        const char* reason;  // after the site's host; nullptr: no reason below the text
    };
    const char* failed = "字幕下载失败，请稍后重试";
    // Row 1 (page 104) has no link and fails before any dialog. Rows 2 to 4 show the dialog first,
    // which is answered with kept.rar and a confirmed replace, before they fail.
    const Case cases[] = {
        {"page without a download link", 1, false, failed, " 的页面格式无法识别"},
        {"an HTML page for the archive", 2, true, failed, " 的页面格式无法识别"},
        {"an empty answer", 3, true, failed, " 返回了空白页面"},
        // Gone for good: no "try again later".
        {"a missing archive", 4, true, "字幕文件已不存在", nullptr},
    };
    // A file of the user's that each failing case is told to replace; it must keep its bytes
    // throughout.
    const QString kept = onDesktop("kept.rar");
    WriteFile(kept, "the user's old archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->list()->selectRow(c.row);
        NoticeSeen notice;
        ModalAnswers answers;
        if (c.dialog)
            answers.then(AnswerFileDialog(nullptr, kept)).then(ConfirmReplace());
        answers.then(AnswerNotice(&notice));
        window->downloadButton()->click();
        waitForDownload(window);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_EQ(notice.text, QString::fromUtf8(c.text));
        // The reason is the site's host followed by the case's words; the 404 case has no reason.
        EXPECT_EQ(notice.reason,
                  c.reason ? QString::fromStdString(site.host()) + QString::fromUtf8(c.reason) : QString());
        EXPECT_TRUE(notice.modal);
        EXPECT_EQ(FileBytes(kept), QByteArray("the user's old archive"));
        // The desktop still holds that one file and nothing else.
        EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.rar"});
    }
}

TEST_F(SubtitleWindowTest, AFileThatCannotBeWrittenGivesNoticeEight)
{
    serve(kThreeResults);
    selectFilm(0, "沙漠里的钢琴");
    SubtitleWindow* window = openAndSearch();
    window->list()->selectRow(0);
    // A "folder" that is a plain file: nothing can be created inside it.
    const QString notAFolder = onDesktop("plain");
    WriteFile(notAFolder, "x");
    NoticeSeen notice;
    ModalAnswers answers;
    // The path asks for a file inside that plain file, and the failed write then gives the notice.
    answers.then(AnswerFileDialog(nullptr, notAFolder + "/sub.rar")).then(AnswerNotice(&notice));
    window->downloadButton()->click();
    waitForDownload(window);
    EXPECT_EQ(notice.text, QStringLiteral("文件无法保存，请换个位置"));
    EXPECT_EQ(notice.reason, QStringLiteral("Not a directory"));  // the system's reason
    // The archive was fetched; it is the write that failed.
    EXPECT_EQ(targets().back(), "/download/101/sub.rar");
    // The plain file keeps its single byte.
    EXPECT_EQ(FileBytes(notAFolder), QByteArray("x"));
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
}

TEST(ProposedSubtitleFileName, IsThePlainTitleWithSafeSeparators)
{
    // Tags are dropped, entities decoded, both kinds of slash made underscores, and .rar added.
    EXPECT_EQ(ProposedSubtitleFileName(Gbk("<b>雾港</b>来信 1/2\\3 &amp; &#26143;")),
              QStringLiteral("雾港来信 1_2_3 & 星.rar"));
}

}  // namespace
