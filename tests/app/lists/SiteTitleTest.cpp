// Titles that carry the site's markup: drawn with the colour and font style
// applied and never as tags, while the cell keeps the site's text; the
// torrent list's titles fit the list, the full title in a tooltip.
#include "app/lists/SiteTitle.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoSite.h"
#include "support/GuiWait.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

const std::vector<ListColumn> kColumns = {{"序号", 40}, {"片名", 220}, {"链接", 0}};

// A shown list of one row whose title cell holds `title`.
std::unique_ptr<ReportList> OneTitle(const Text& title)
{
    auto list = std::make_unique<ReportList>(kColumns, nullptr);
    list->setTitleColumn(1);
    list->setRowHeight(25);
    list->resize(300, 120);
    list->appendRows({{Text(), title, "http://x/1.html"}}, 0);
    list->show();
    list->setCurrentIndex(QModelIndex());
    list->clearSelection();
    return list;
}

QImage TitleCell(ReportList& list)
{
    const QModelIndex cell = list.model()->index(0, 1);
    return list.viewport()->grab(list.visualRect(cell)).toImage();
}

TEST(SiteTitleTest, MarkupIsDrawnAppliedAndTheCellKeepsTheSiteText)
{
    struct Case {
        const char* what;
        const char* site;   // the title as the site writes it (UTF-8 here)
        const char* plain;  // what a person reads
        QColor color;       // the colour it is drawn in; invalid: the list's text colour
        bool bold;
    };
    const Case cases[] = {
        {"home-page red", "<font color=\"#CC0000\">星河拾荒者</font>", "星河拾荒者", QColor("#CC0000"), false},
        {"bold", "<b>星河拾荒者</b>", "星河拾荒者", {}, true},
        {"red and bold", "<font color=\"#CC0000\"><strong>星河拾荒者</strong></font>", "星河拾荒者", QColor("#CC0000"),
         true},
        {"entity", "星河 &amp; 拾荒者", "星河 & 拾荒者", {}, false},
        {"style sheet link",
         "<link rel=\"stylesheet\" href=\"velmora-no-such-file.css\">星河拾荒者",
         "星河拾荒者",
         {},
         false},
        {"bidi override", "&#x202E;星河拾荒者&#x202C;", "星河拾荒者", {}, false},
        {"white space", "  星河\t\t拾荒者 ", "星河 拾荒者", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Text site = Gbk(c.site);
        const auto shown = OneTitle(site);

        // The reference: the plain title, drawn in that colour and weight.
        const auto reference = OneTitle(Gbk(c.plain));
        if (c.color.isValid()) {
            QPalette colours = reference->palette();
            colours.setColor(QPalette::Text, c.color);
            reference->setPalette(colours);
        }
        QFont font = reference->font();
        font.setBold(c.bold);
        reference->setFont(font);
        const auto unstyled = OneTitle(Gbk(c.plain));

        const QImage drawn = TitleCell(*shown);
        EXPECT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn, TitleCell(*reference)) << "the title is not drawn as the plain title in its colour and weight";
        if (c.color.isValid() || c.bold)
            EXPECT_NE(drawn, TitleCell(*unstyled)) << "the markup's look is lost";

        // Everything that reads the cell gets the site's text.
        EXPECT_EQ(shown->cell(0, 1), site);
        EXPECT_EQ(shown->cellIndex(0, 1).data().toString(), ToQString(site));
        EXPECT_EQ(shown->cellIndex(0, 1).data(Qt::AccessibleTextRole).toString(), QString::fromUtf8(c.plain));
    }
}

TEST(SiteTitleTest, RunsKeepOnlyTextColourAndStyle)
{
    // Look of a run: b bold, i italic, u underline, s strike-out.
    struct Run {
        const char* text;
        QColor color;
        const char* look = "";
    };
    struct Case {
        const char* site;
        std::vector<Run> runs;
    };
    const QColor red("#CC0000");
    const QColor blue("#0000FF");
    const Case cases[] = {
        {"<font color=\"#CC0000\">星河</font>", {{"星河", red}}},
        {"<font color=\"red\"><b>星</b>河</font> 1080p",
         {{"星", QColor(Qt::red), "b"}, {"河", QColor(Qt::red)}, {" 1080p", {}}}},
        {"<font color=CC0000>星河</font>", {{"星河", red}}},
        {"<span style=\"font-size: 9px; color:#00f\">星</span><span>河</span>", {{"星", blue}, {"河", {}}}},
        {"<strong>星</strong><em>河</em><i><u>拾</u></i><s>荒</s>者",
         {{"星", {}, "b"}, {"河", {}, "i"}, {"拾", {}, "iu"}, {"荒", {}, "s"}, {"者", {}}}},
        {"<b>星<i>河</b>拾荒者</i>", {{"星", {}, "b"}, {"河", {}, "bi"}, {"拾荒者", {}}}},
        {"<img src=\"/etc/hostname\">星河<img src=\"poster.jpg\">", {{"星河", {}}}},
        {"<a href=\"http://example.invalid/\">星河</a>", {{"星河", {}}}},
        {"<link rel=stylesheet href=\"velmora-no-such-file.css\">星河", {{"星河", {}}}},
        {"<style>p { color: red }</style>星河<script>alert(1)</script>", {{"星河", {}}}},
        {"<table><tr><td colspan=99999>星河</td><td>拾荒者</td></tr></table>", {{"星河 拾荒者", {}}}},
        {"<p>星河</p><p>拾荒者</p>", {{"星河 拾荒者", {}}}},
        {"  星河<br>拾荒者  ", {{"星河 拾荒者", {}}}},
        {"星河\r\n\t 拾荒者", {{"星河 拾荒者", {}}}},
        {"a<b", {{"a<b", {}}}},  // no tag: a "<" stays text
        {"1 < 2 & 3", {{"1 < 2 & 3", {}}}},
        {"&lt;b&gt;星河&#x661F;&#26143;&amp;&nosuch;", {{"<b>星河星星&&nosuch;", {}}}},
        // Bidi controls (GBK has none; entities can name them) would reorder the row.
        {"&#x202E;星河&#x202C; &#8295;拾荒者&#x2069;&#x202D;", {{"星河 拾荒者", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        const std::vector<TitleRun> runs = TitleRuns(Gbk(c.site));
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, QString::fromUtf8(c.runs[i].text)) << i;
            const QColor color = runs[i].format.hasProperty(QTextFormat::ForegroundBrush)
                                     ? runs[i].format.foreground().color()
                                     : QColor();
            EXPECT_EQ(color, c.runs[i].color) << i;
            const std::string look = c.runs[i].look;
            EXPECT_EQ(runs[i].format.fontWeight() >= QFont::Bold, look.find('b') != std::string::npos) << i;
            EXPECT_EQ(runs[i].format.fontItalic(), look.find('i') != std::string::npos) << i;
            EXPECT_EQ(runs[i].format.fontUnderline(), look.find('u') != std::string::npos) << i;
            EXPECT_EQ(runs[i].format.fontStrikeOut(), look.find('s') != std::string::npos) << i;
        }
    }
}

std::string Repeated(const std::string& unit, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += unit;
    return text;
}

// Titles made to freeze a list: each is worked out in steps in proportion to
// its length, so sixteen times the title costs about sixteen times the work.
TEST(SiteTitleTest, HostileTitlesCostWorkInProportionToTheirLength)
{
    struct Case {
        const char* what;
        const char* unit;  // repeated over the first half of the title
        const char* tail;  // repeated over the second half
    };
    const Case cases[] = {
        {"nested tables", "<table><td colspan=99999>", "</td></table>"},
        {"tags that never close", "<a", "a"},
        {"elements that never close and closing tags of none", "<b><i>", "</u>"},
        {"entities that never end", "&#12", "3"},
        {"hidden elements that never close", "<style>", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stepsFor = [&](size_t bytes) {
            const Text title = Gbk((Repeated(c.unit, bytes / 2) + Repeated(c.tail, bytes / 2)).c_str());
            const uint64_t before = TitleScanSteps();
            TitleRuns(title);
            return static_cast<double>(TitleScanSteps() - before);
        };
        const double small = stepsFor(4096);
        const double large = stepsFor(16 * 4096);
        EXPECT_GT(small, 0);
        EXPECT_LT(large, 20 * small);
    }
}

// A repaint of a list of such titles draws what a person reads and works
// nothing out again: that was done once, when the rows were stored.
TEST(SiteTitleTest, AListOfHostileTitlesRepaintsWithoutWorkingThemOut)
{
    const Text hostile = Gbk((Repeated("<table><td colspan=99999>", 4050) + "星河拾荒者").c_str());
    auto list = std::make_unique<ReportList>(kColumns, nullptr);
    list->setTitleColumn(1);
    list->setRowHeight(25);
    list->resize(300, 260);
    list->appendRows(std::vector<std::vector<Text>>(8, {Text(), hostile, "http://x/1.html"}), 0);
    list->show();
    list->setCurrentIndex(QModelIndex());
    list->clearSelection();
    const auto reference = OneTitle(Gbk("星河拾荒者"));

    const uint64_t before = TitleScanSteps();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(list->viewport()->grab().isNull());
    // Generous: a document built per cell took seconds for each.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(TitleScanSteps(), before);
    EXPECT_EQ(TitleCell(*list), TitleCell(*reference));
}

class TorrentTitleTest : public ::testing::Test {
protected:
    void SetUp() override { SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"}); }
};

TEST_F(TorrentTitleTest, TitlesFitTheListAndTheTooltipHasTheWholeTitle)
{
    DetailWindow window;
    window.show();
    ReportList* list = window.torrentList();
    std::string longTitle;
    for (int i = 0; i < 12; ++i)
        longTitle += "星河拾荒者.2024.1080p.BluRay.x264-";
    const Text site = Gbk(("<font color=\"#CC0000\">" + longTitle + "</font>").c_str());
    std::vector<std::vector<Text>> rows;
    for (int i = 0; i < 40; ++i)  // enough rows for a vertical scroll bar
        rows.push_back({Text(), site, Text(), "1", "h"});
    list->appendRows(rows, kTorrentNumber);
    QApplication::processEvents();

    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(list->columnWidth(kTorrentTitle), list->viewport()->width());

    const QRect cell = list->visualRect(list->model()->index(3, kTorrentTitle));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &hover);
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), QString::fromUtf8(longTitle.c_str()));
    QToolTip::hideText();
    EXPECT_EQ(list->cell(3, kTorrentTitle), site);
}

}  // namespace

namespace {

// The home page's red title, as the main window shows it after the loader
// filled the list from the demo site.
TEST(SiteTitleTest, TheMainWindowDrawsTheHomePagesRedTitle)
{
    DemoSite demo;
    ASSERT_TRUE(demo.start());
    SetSiteHosts({demo.host(), demo.host(), demo.host()});
    MainWindow window;
    window.show();
    window.created();
    ReportList* hot = window.filmList(0);
    ASSERT_TRUE(WaitUntil([&] { return hot->rowCount() == 60; }));
    int row = -1;
    for (int r = 0; r < hot->rowCount(); ++r)
        if (CarriesMarkup(hot->cell(r, kFilmTitle)))
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex cell = hot->model()->index(row, kFilmTitle);
    const QImage drawn = hot->viewport()->grab(hot->visualRect(cell)).toImage();
    // Some pixel of the title is the site's red.
    bool red = false;
    for (int y = 0; y < drawn.height() && !red; ++y)
        for (int x = 0; x < drawn.width() && !red; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

}  // namespace
