// The notices: text and place per kind, the layout state for an unknown kind,
// NoticeKind consumed, and a worker waiting on a modal notice.
#include "app/Companions.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "app/WindowThread.h"
#include "support/GuiWait.h"
#include "support/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(NoticeWindowTest, EachKindHasItsTextAndPlace)
{
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    MainWindow main;
    main.move(100, 40);
    main.searchBox()->setText(QStringLiteral("星际"));
    QWidget subtitle;
    subtitle.resize(600, 400);
    subtitle.move(300, 500);
    RegisterSubtitleWindow(&subtitle);

    // The expected positions are offsets from each window's right edge, taken from the frame
    // widths after the move() calls.
    const int mainRight = 100 + main.frameGeometry().width();
    const int subtitleRight = 300 + subtitle.frameGeometry().width();
    struct Case {
        int kind;
        const char* text;
        QPoint place;
        int kindAfter;
    };
    // Kinds 1 to 8 reset NoticeKind to 0 once shown. Kind 0 and an unknown kind both fall back to
    // the search prompt at (50, 50), and the unknown kind 42 stays in NoticeKind. Kind 5 quotes
    // the search box text set above.
    const Case cases[] = {
        {1, "请输入要搜索的片名或导演", {mainRight - 280, 140}, 0},
        {2, "国产影片不需要字幕哦", {mainRight - 200, 340}, 0},
        {3, "请先选中要下载的字幕", {subtitleRight - 500, 560}, 0},
        {4, "当前影片无可用字幕下载", {subtitleRight - 500, 560}, 0},
        {5, "找不到与<星际>相关的内容", {mainRight - 280, 140}, 0},
        {6, "请先选中要下载的BT文件", {mainRight - 200, 340}, 0},
        {7, "BT文件下载失败，请稍后重试", {mainRight - 200, 340}, 0},
        {8, "文件无法保存，请换个位置", {mainRight - 200, 340}, 0},
        {0, "请输入要搜索的片名或导演", {50, 50}, 0},
        {42, "请输入要搜索的片名或导演", {50, 50}, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        NoticeKind = c.kind;
        NoticeWindow notice;
        EXPECT_EQ(notice.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(notice.pos(), c.place);
        EXPECT_EQ(notice.size(), QSize(243, 92));
        EXPECT_EQ(NoticeKind.load(), c.kindAfter);
    }
    // NoticeKind and the registered subtitle window are shared state, so both are reset for the
    // tests that follow.
    NoticeKind = 0;
    RegisterSubtitleWindow(nullptr);
}

TEST(NoticeWindowTest, TheNothingFoundNoticeShowsTheSearchedTextAsItIs)
{
    // Each would read differently taken for markup (a lone "b" makes <b>).
    const char* searched[] = {"b", "<b>星际</b>", "<img src=\"velmora-no-such-file.png\">", "&amp; &lt;"};
    for (const char* text : searched) {
        SCOPED_TRACE(text);
        const QString search = QString::fromUtf8(text);
        NoticeKind = kNoticeNothingFound;
        NoticeWindow notice(nullptr, &search);
        const auto* label = notice.findChild<QLabel*>(QStringLiteral("透明标签1"));
        ASSERT_NE(label, nullptr);
        // The notice adds its own angle brackets around the search, and everything between them
        // must equal the raw string, markup included.
        EXPECT_EQ(ShownText(label), QStringLiteral("找不到与<") + search + QStringLiteral(">相关的内容"));
    }
}

TEST(NoticeWindowTest, AModalNoticeHoldsTheWorkerUntilConfirmed)
{
    // The GUI side checks returned, which shows that ShowNotice with true keeps the worker blocked
    // until the button is clicked.
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ShowNotice(kNoticeSelectTorrent, true);
        returned = true;
    });
    QWidget* shown = nullptr;
    // This callback runs when the modal notice appears, and clicking its button is what releases
    // the worker.
    OnNextModal([&](QWidget* modal) {
        shown = modal;
        EXPECT_FALSE(returned);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    });
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
    worker.join();
    // shown is checked after join, so the test also fails if no modal was handed to the callback.
    ASSERT_NE(shown, nullptr);
}

} // namespace
