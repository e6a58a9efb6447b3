// The detail window as a user meets it: layout, accessible names, tab order,
// the "下载并打开" setting in config.ini, the subtitle check, closing and
// reopening beside MainWindow.
#include "app/windows/DetailWindow.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/Workers.h"
#include "app/startup/SettingsFile.h"
#include "app/startup/Velmora.h"
#include "app/windows/FilmOpener.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/ModalAnswers.h"
#include "support/WorkerWait.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Nothing listens here: the loader a new window starts ends at once.
const SiteHosts kDeadSites{"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"};

// Each test gets its own temporary run directory, where config.ini is read and written, and site
// hosts where nothing listens.
class DetailWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runDir.isValid());
        SetRunDirectory(runDir.path());
        SetSiteHosts(kDeadSites);
    }
    // Workers are waited for first, so nothing a test started is still running when the detail
    // window goes; the deferred deletions are then flushed so that no window outlives the test,
    // and the run directory and the config option are reset for the next test.
    void TearDown() override
    {
        WaitForWorkers();
        delete Velmora::get().detailWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetRunDirectory({});
        SetConfigFileOption({});
    }

    // Replaces config.ini in the run directory with exactly these bytes.
    void writeConfig(const QByteArray& content)
    {
        QFile file(runDir.filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir runDir;
};

// An unreadable or missing file reads as an empty string.
std::string ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Finds a descendant by object name, given in UTF-8; nullptr when there is none or it is not a T.
template <class T = QWidget> T* Control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromUtf8(name));
}

// Each control is looked up by object name, then its geometry relative to its parent, its shown
// text and its accessible name are compared.
TEST_F(DetailWindowTest, ControlsHaveTheirPlacesSizesTextsAndNames)
{
    DetailWindow window;
    struct Expected {
        const char* name;
        QRect geometry;
        const char* text;        // shown text, nullptr when none is checked
        const char* accessible;  // what a screen reader announces
    };
    const Expected controls[] = {
        {"透明标签1", {16, 1, 320, 24}, "双击下载BT文件", nullptr},
        {"按钮_结束", {539, 6, 13, 13}, "关闭软件", "关闭软件"},
        {"图片框2", {8, 24, 544, 56}, nullptr, "标题栏"},
        {"透明标签2", {8, 12, 528, 31}, "", nullptr},
        {"图片框1", {8, 89, 100, 139}, nullptr, "海报"},
        {"编辑框1", {118, 89, 434, 139}, "", "影片详情"},
        {"超级列表框_下载列表", {8, 239, 544, 366}, nullptr, "BT文件列表"},
        {"超级按钮_下载", {8, 616, 72, 26}, "下载BT", nullptr},
        {"超级按钮_下载字幕", {104, 616, 72, 26}, "下载字幕", nullptr},
        {"超级按钮_豆瓣评价", {200, 616, 72, 26}, "豆瓣评论", nullptr},
        {"选择框1", {296, 616, 120, 26}, "下载并打开", nullptr},
    };
    EXPECT_EQ(window.size(), QSize(560, 652));
    EXPECT_EQ(window.pos(), QPoint(50, 50));
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = Control(&window, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        // The text is read according to the widget's kind; a widget of another kind leaves it
        // empty, so any non-empty expectation fails.
        if (c.text) {
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(w))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                shown = button->text();
            else if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
                shown = edit->toPlainText();
            EXPECT_EQ(shown, QString::fromUtf8(c.text));
        }
        if (c.accessible)
            EXPECT_EQ(w->accessibleName(), QString::fromUtf8(c.accessible));
    }
    // 透明标签2 lies inside the title-bar frame, which is why its geometry {8, 12} is measured from
    // 图片框2 and not from the window.
    EXPECT_EQ(Control(&window, "透明标签2")->parentWidget(), Control(&window, "图片框2"));
    EXPECT_TRUE(window.detailText()->isReadOnly());
    EXPECT_FALSE(window.downloadAndOpen()->isChecked());
    // Page text in the title line is shown as text, never as markup.
    EXPECT_EQ(window.titleLine()->textFormat(), Qt::PlainText);
}

TEST_F(DetailWindowTest, TorrentListHasItsColumnsWithTheTipAndTheFilesTraitsShown)
{
    DetailWindow window;
    ReportList* list = window.torrentList();
    const QStringList headers = {"序号",       "提示：一般来说影片容量越大画质越清晰；1080p的画质绝对比720p清晰",
                                 "下载地址段", "id",
                                 "uhash",      "分辨率",
                                 "来源",       "编码",
                                 "HDR",        "大小",
                                 "字节"};
    ASSERT_EQ(list->columnCount(), headers.size());
    for (int c = 0; c < headers.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // Only the title column and the trait columns from kTorrentResolution onward are shown,
        // except kTorrentBytes.
        EXPECT_EQ(list->isColumnHidden(c), c != kTorrentTitle && (c < kTorrentResolution || c == kTorrentBytes));
    }
    // The tip column takes what the traits leave of the 544-pixel list, within its frame.
    window.show();
    EXPECT_EQ(list->width(), 544);
    int shown = 0;
    for (int c = kTorrentTitle; c < list->columnCount(); ++c)
        shown += list->isColumnHidden(c) ? 0 : list->columnWidth(c);
    // The shown widths add up to the viewport's width, so the tip column fills whatever the trait
    // columns leave.
    EXPECT_EQ(shown, list->viewport()->width());
}

TEST_F(DetailWindowTest, TorrentRowsShowWhatTheirTitlesSayAndSortBySize)
{
    DetailWindow window;
    window.show();
    ReportList* list = window.torrentList();
    const char* titles[] = {"雾港来信.2019.720p.WEB-DL.x264 [2.34GB]", "更多资源",
                            "雾港来信.2019.2160p.BluRay.REMUX.HEVC.DV.HDR10 [58.5GB]",
                            "雾港来信.2019.1080p.WEBRip.AV1 [900MB]"};
    std::vector<std::vector<Text>> rows;
    // Titles are passed in GBK, as the site gives them.
    for (const char* title : titles)
        rows.push_back(TorrentRowCells({Gbk(title), "1", "u"}));
    list->appendRows(rows, kTorrentNumber);
    const std::vector<int> traits = {kTorrentResolution, kTorrentSource, kTorrentCodec, kTorrentHdr, kTorrentSize};
    // Traits are taken from the title: "2160p.BluRay.REMUX.HEVC.DV.HDR10 [58.5GB]" gives 2160p,
    // REMUX, H.265, "Dolby Vision, HDR10" and "58.50 GB"; "更多资源" carries none, so all its trait
    // cells are empty.
    EXPECT_EQ(ListRows(list, traits), (Rows{{"720p", "WEB-DL", "H.264", "", "2.34 GB"},
                                            {"", "", "", "", ""},
                                            {"2160p", "REMUX", "H.265", "Dolby Vision, HDR10", "58.50 GB"},
                                            {"1080p", "WEBRip", "AV1", "", "900.00 MB"}}));
    // The title keeps the site's text.
    EXPECT_EQ(GbkToUtf8(list->cell(1, kTorrentTitle)), "更多资源");

    // The largest first on the size header's first click, by bytes, not by
    // the text shown ("900.00 MB" would come first as text).
    QHeaderView* header = list->header();
    // Clicks 5 pixels into the size header, at half its height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(kTorrentSize) + 5, header->height() / 2));
    std::vector<int> shownRows;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        shownRows.push_back(list->modelRow(list->model()->index(r, 0)));
    // By bytes, descending: 58.5 GB (row 2), 2.34 GB (row 0), 900 MB (row 3), then row 1, which
    // has no size; modelRow maps each shown row back to its appended row.
    EXPECT_EQ(shownRows, (std::vector<int>{2, 0, 3, 1}));
    list->setCurrentIndex(list->model()->index(0, kTorrentTitle));
    // The selection follows the sort: shown row 0 is appended row 2.
    ASSERT_TRUE(window.selectedTorrent().has_value());
    EXPECT_EQ(GbkToUtf8(window.selectedTorrent()->title), titles[2]);
}

TEST_F(DetailWindowTest, TabOrderFollowsTheLayout)
{
    DetailWindow window;
    window.show();
    window.activateWindow();
    // Tab only moves focus in an active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const char* order[] = {"按钮_结束",         "编辑框1", "超级列表框_下载列表", "超级按钮_下载", "超级按钮_下载字幕",
                           "超级按钮_豆瓣评价", "选择框1"};
    // Each step checks the focused name, then presses Tab; the focus after the last Tab is not
    // checked.
    Control(&window, order[0])->setFocus(Qt::TabFocusReason);
    for (const char* name : order) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// Only the exact value 1 in section xiazaidakai ticks the box; the box and DownloadAndOpenIsOn
// must agree in every case.
TEST_F(DetailWindowTest, CreationTicksTheBoxOnlyForTheExactSettingOne)
{
    struct Case {
        const char* name;
        const char* config;  // nullptr: no file
        bool ticked;
    };
    const Case cases[] = {
        {"one", "[xiazaidakai]\nxiazaidakai=1\n", true},
        {"zero", "[xiazaidakai]\nxiazaidakai=0\n", false},
        {"other text", "[xiazaidakai]\nxiazaidakai=yes\n", false},
        {"one and more", "[xiazaidakai]\nxiazaidakai=10\n", false},
        {"other section", "[sites]\nxiazaidakai=1\n", false},
        {"empty value", "[xiazaidakai]\nxiazaidakai=\n", false},
        {"no file", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed, so the "no file" case really has none.
        QFile::remove(runDir.filePath(QStringLiteral("config.ini")));
        if (c.config)
            writeConfig(c.config);
        DetailWindow* window = LoadDetailWindow();
        EXPECT_EQ(window->downloadAndOpen()->isChecked(), c.ticked);
        EXPECT_EQ(DownloadAndOpenIsOn(), c.ticked);
        // Workers the window started are waited for before it is deleted.
        WaitForWorkers();
        delete window;
    }
}

// With no file, the first click creates it with the section and the key; the second rewrites the
// same line to 0.
TEST_F(DetailWindowTest, ClickingTheBoxWritesOneOrZeroIntoTheRunDirectory)
{
    const QString path = runDir.filePath(QStringLiteral("config.ini"));
    ASSERT_FALSE(QFile::exists(path));
    DetailWindow* window = LoadDetailWindow();
    QCheckBox* box = window->downloadAndOpen();

    // Clicks 8 pixels in from the left, at half the box's height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadBytes(path), "[xiazaidakai]\nxiazaidakai=1\n");

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_FALSE(box->isChecked());
    EXPECT_EQ(ReadBytes(path), "[xiazaidakai]\nxiazaidakai=0\n");
    EXPECT_FALSE(DownloadAndOpenIsOn());
}

TEST_F(DetailWindowTest, AClickThatCannotBeSavedSaysSoAndTheBoxShowsTheFile)
{
    // A name of 250 bytes leaves no room for the temporary the file is
    // replaced from: the write fails, also for root.
    const QString path = runDir.filePath(QString(242, 'c') + "<b>.ini");
    SetConfigFileOption(path);
    const QByteArray before = "[xiazaidakai]\nxiazaidakai=0\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    DetailWindow* window = LoadDetailWindow();
    QCheckBox* box = window->downloadAndOpen();
    ASSERT_FALSE(box->isChecked());

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // The click returns with the message still open, so it can be found by its object name and
    // closed at the end.
    auto* message = window->findChild<QMessageBox*>("PlainMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith("设置未保存：")) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains(path)) << message->text().toStdString();
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // The box goes back to what the file says, 0, and the file keeps its bytes.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(ReadBytes(path), before.toStdString());
    message->close();
}

// A Chinese region, or an empty one, gives the modal notice and no subtitle window; every other
// region, including "美国|法国", opens the subtitle window.
TEST_F(DetailWindowTest, SubtitleButtonSearchesForEveryForeignFilmAndGivesChineseOnesNoticeTwo)
{
    struct Case {
        const char* region;
        bool notice;
    };
    const Case cases[] = {
        {"美国", false},    {"德国", false},    {"意大利", false},  {"印度", false}, {"法国", false},
        {"日本", false},    {"韩国", false},    {"英国", false},    {"泰国", false}, {"美国|法国", false},
        {"中国大陆", true}, {"中国香港", true}, {"中国台湾", true}, {"中国", true},  {"大陆", true},
        {"香港", true},     {"台湾", true},     {"", true},
    };
    // Without its creation steps: no run replaces the film the test sets.
    auto* window = new DetailWindow;
    window->show();
    auto* button = Control<QPushButton>(window, "超级按钮_下载字幕");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        window->setLoadedFilm({"/download.php?id=1&uhash=a", Gbk(c.region)});
        // RegionHasSubtitles must agree with the table for the same GBK text.
        EXPECT_EQ(RegionHasSubtitles(Gbk(c.region)), !c.notice);

        NoticeSeen seen;
        ModalAnswers answers;
        // An answer for the notice is queued only when one is expected; any other modal dialog
        // counts as unexpected.
        if (c.notice)
            answers.then(AnswerNotice(&seen));
        // A modal notice is answered inside the click; none may appear otherwise.
        QTest::mouseClick(button, Qt::LeftButton);
        // The subtitle window opened for a foreign film searches a site that
        // is not there; closing it at once ends that search without its notice.
        EXPECT_EQ(Velmora::get().subtitleWindow() != nullptr, !c.notice);
        if (QWidget* subtitles = Velmora::get().subtitleWindow())
            subtitles->close();
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_TRUE(answers.done());
        if (c.notice) {
            EXPECT_EQ(seen.text, QStringLiteral("国产影片不需要字幕哦"));
            EXPECT_TRUE(seen.modal);
        }
    }
}

TEST_F(DetailWindowTest, ResizedOrMaximisedItsListGrowsAndItStaysDockedToTheMainWindow)
{
    MainWindow main;
    main.show();
    main.move(120, 60);
    OpenFilm();
    DetailWindow* window = Velmora::get().detailWindow();
    ASSERT_NE(window, nullptr);

    // Worked numbers: 760 − 560 = 200 and 800 − 652 = 148, so the list grows from 544×366 to
    // 744×514, the bottom row moves from y 616 to 764, the close button from x 539 to 739 and the
    // detail text from 434 to 634 wide; the poster stays as it was.
    window->resize(760, 800);  // 200 wider, 148 taller than its layout
    EXPECT_EQ(window->torrentList()->geometry(), QRect(8, 239, 744, 514));
    EXPECT_EQ(Control(window, "超级按钮_下载")->geometry(), QRect(8, 764, 72, 26));
    EXPECT_EQ(Control(window, "选择框1")->geometry(), QRect(296, 764, 120, 26));
    EXPECT_EQ(Control(window, "按钮_结束")->geometry(), QRect(739, 6, 13, 13));
    EXPECT_EQ(window->detailText()->geometry(), QRect(118, 89, 634, 139));
    EXPECT_EQ(window->poster()->geometry(), QRect(8, 89, 100, 139));
    // Never smaller than its layout.
    window->resize(300, 300);
    EXPECT_EQ(window->size(), QSize(560, 652));

    // A wider main window pushes it along.
    main.resize(420, 700);
    // The detail window stays at the main window's right frame edge, at the same height.
    EXPECT_EQ(window->pos(), QPoint(120 + main.frameGeometry().width(), 60));
    EXPECT_EQ(Control(&main, "高级选择夹1")->geometry(), QRect(8, 123, 403, 568));
    EXPECT_EQ(main.filmList(0)->size(), QSize(403, 546));

    window->showMaximized();
    // Maximising can finish after the call returns, so the test waits up to 3000 ms for the list
    // to grow.
    EXPECT_TRUE(WaitUntil([&] { return window->torrentList()->width() > 544; }, 3000));
}

TEST_F(DetailWindowTest, TheCaptionNamesTheFilmAsOneLineOfPlainText)
{
    DetailWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmora助手 - 影片详情"));
    struct Case {
        const char* film;
        const char* caption;
    };
    // Line breaks, tabs and escape characters become spaces; "[*]" is spaced out as "[ * ]", since
    // Qt would read it as the place of the modified marker and not show it; an empty name gives
    // back the default caption.
    const Case cases[] = {
        {"雾港来信 (2019)", "雾港来信 (2019) - 影片详情"},
        {"雾港\n来信\t[*]\x1b[31m", "雾港 来信 [ * ] [31m - 影片详情"},
        {"", "Velmora助手 - 影片详情"},
    };
    for (const Case& c : cases) {
        window.setFilmCaption(QString::fromUtf8(c.film));
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
    }
    // A 500-character name is cut to 80 characters followed by an ellipsis (U+2026).
    window.setFilmCaption(QString(500, QLatin1Char('x')));
    EXPECT_EQ(window.windowTitle(), QString(80, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral(" - 影片详情"));
}

TEST_F(DetailWindowTest, CloseButtonEndsOnlyThisWindowAndTheNextFilmOpensANewOneDocked)
{
    MainWindow main;
    main.show();
    main.move(120, 60);

    OpenFilm();
    QPointer<DetailWindow> first = Velmora::get().detailWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), QPoint(120 + main.frameGeometry().width(), 60));
    EXPECT_EQ(Velmora::get().detailWindow(), first.data());

    // Opening again while it is loaded reuses it in place.
    OpenFilm();
    EXPECT_EQ(Velmora::get().detailWindow(), first.data());

    // The close button clears the program's pointer at once; the window itself goes through a
    // deferred delete, so posted deletions are flushed until the pointer is null.
    QTest::mouseClick(Control<QPushButton>(first, "按钮_结束"), Qt::LeftButton);
    EXPECT_EQ(Velmora::get().detailWindow(), nullptr);
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    // Closing the detail window leaves the main window open.
    EXPECT_TRUE(main.isVisible());

    main.move(80, 40);
    // The next film opens a new window docked at the main window's new place.
    OpenFilm();
    DetailWindow* second = Velmora::get().detailWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pos(), QPoint(80 + main.frameGeometry().width(), 40));

    // MainWindow keeps it docked when it moves.
    main.move(30, 90);
    EXPECT_EQ(second->pos(), QPoint(30 + main.frameGeometry().width(), 90));
}

}  // namespace
