// The notices: text and place per kind, the layout state for an unknown kind,
// a failure's reason below the text, and a modal notice holding its caller.
#include "app/windows/NoticeWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(NoticeWindowTest, EachKindHasItsTextAndPlace)
{
    // All three site hosts name loopback port 1, the address used throughout these tests for a
    // site that is not served.
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
    MainWindow main;
    main.move(100, 40);
    // Kind 5's expected text quotes this search box, because each notice here is built with no
    // searched text of its own.
    main.searchBox()->setText(QStringLiteral("星际"));
    SubtitleWindow subtitle;  // made without its creation steps: no search
    subtitle.move(300, 500);

    // Expected places hang off each window's right frame edge: with a main frame 800 wide,
    // mainRight is 900 and kind 1 sits at (620, 140). The y values are fixed numbers, not offsets
    // from either window's top.
    const int mainRight = 100 + main.frameGeometry().width();
    const int subtitleRight = 300 + subtitle.frameGeometry().width();
    struct Case {
        int kind;
        const char* text;
        QPoint place;
        int kindShown;  // 0: the layout state
    };
    // Kinds 0 and 42 lie outside 1 to 12. They get kind 1's text but the layout place (50, 50),
    // and kind() reports 0 for them.
    const Case cases[] = {
        {1, "请输入要搜索的片名或导演", {mainRight - 280, 140}, 1},
        {2, "国产影片不需要字幕哦", {mainRight - 200, 340}, 2},
        {3, "请先选中要下载的字幕", {subtitleRight - 500, 560}, 3},
        {4, "当前影片无可用字幕下载", {subtitleRight - 500, 560}, 4},
        {5, "找不到与<星际>相关的内容", {mainRight - 280, 140}, 5},
        {6, "请先选中要下载的BT文件", {mainRight - 200, 340}, 6},
        {7, "BT文件下载失败，请稍后重试", {mainRight - 200, 340}, 7},
        {8, "文件无法保存，请换个位置", {mainRight - 200, 340}, 8},
        {9, "字幕下载失败，请稍后重试", {subtitleRight - 500, 560}, 9},
        {10, "这一行不是种子文件", {mainRight - 200, 340}, 10},
        {11, "字幕文件已不存在", {subtitleRight - 500, 560}, 11},
        {12, "搜索失败", {mainRight - 280, 140}, 12},
        {0, "请输入要搜索的片名或导演", {50, 50}, 0},
        {42, "请输入要搜索的片名或导演", {50, 50}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Built from the kind alone, with no parent, reason or searched text, so each notice must
        // keep the base 243 by 92 size and an empty reason.
        NoticeWindow notice(c.kind);
        EXPECT_EQ(notice.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(notice.pos(), c.place);
        EXPECT_EQ(notice.size(), QSize(243, 92));
        EXPECT_EQ(notice.kind(), c.kindShown);
        EXPECT_EQ(notice.reason(), QString());
    }
}

TEST(NoticeWindowTest, TheNothingFoundNoticeShowsTheSearchedTextAsItIs)
{
    // Each would read differently taken for markup (a lone "b" makes <b>).
    const char* searched[] = {"b", "<b>星际</b>", "<img src=\"velmora-no-such-file.png\">", "&amp; &lt;"};
    for (const char* text : searched) {
        SCOPED_TRACE(text);
        const QString search = QString::fromUtf8(text);
        // The searched text is passed by pointer. The label must show exactly these characters
        // between the brackets, not the search box's text.
        NoticeWindow notice(kNoticeNothingFound, nullptr, {}, &search);
        const auto* label = notice.findChild<QLabel*>(QStringLiteral("透明标签1"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(ShownText(label), QStringLiteral("找不到与<") + search + QStringLiteral(">相关的内容"));
    }
}

TEST(NoticeWindowTest, AReasonGoesBelowTheTextAsPlainTextAndTheWindowMakesRoom)
{
    MainWindow main;
    main.move(100, 40);
    const QString shortReason = QStringLiteral("无法连接 127.0.0.1:1：连接被拒绝");
    const QString longReason = QStringLiteral("<b>127.0.0.1:18181</b> 的页面格式无法识别").repeated(12);
    // A notice without a reason gives the place that a notice with a reason must keep.
    NoticeWindow plain(kNoticeDownloadFailed);
    for (const QString& reason : {shortReason, longReason}) {
        SCOPED_TRACE(reason.toStdString());
        NoticeWindow notice(kNoticeDownloadFailed, nullptr, reason);
        // Shown so that the reason label's isVisible() can be true.
        notice.show();
        EXPECT_EQ(notice.text(), QStringLiteral("BT文件下载失败，请稍后重试"));  // the notice's own text stays
        EXPECT_EQ(notice.reason(), reason);
        EXPECT_EQ(notice.pos(), plain.pos());
        auto* label = notice.findChild<QLabel*>(QStringLiteral("透明标签_原因"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->isVisible());
        // Below the text, above the button, inside a window as wide as ever.
        auto* text = notice.findChild<QLabel*>(QStringLiteral("透明标签1"));
        auto* ok = notice.findChild<QPushButton*>(QStringLiteral("超级按钮1"));
        EXPECT_GE(label->geometry().top(), text->geometry().bottom());
        EXPECT_GT(ok->geometry().top(), label->geometry().bottom());
        EXPECT_LE(ok->geometry().bottom(), notice.height());
        EXPECT_EQ(notice.width(), 243);
        EXPECT_GT(notice.height(), 92);
        // The window grows to fit the reason, by at most four line spacings even for the
        // twelve-fold reason.
        EXPECT_LE(notice.height(), 92 + 4 * label->fontMetrics().lineSpacing());
        // The reason's lines fit the room it was given, but for the longest.
        if (reason == shortReason)
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

TEST(NoticeWindowTest, AModalNoticeHoldsItsCallerUntilConfirmed)
{
    bool returned = false;
    int shown = -1;
    OnNextModal([&](QWidget* modal) {
        auto* notice = qobject_cast<NoticeWindow*>(modal);
        ASSERT_NE(notice, nullptr);
        shown = notice->kind();
        EXPECT_FALSE(returned);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    });
    // True asks for a modal notice. The callback above runs and clicks OK before this call
    // returns, which it checks by returned still being false.
    ShowNotice(kNoticeSelectTorrent, true);
    returned = true;
    EXPECT_EQ(shown, kNoticeSelectTorrent);
}

}  // namespace
