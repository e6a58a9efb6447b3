// The report list against what a site may send: tooltips that read as the
// site's text and never as markup, a row limit that a list says it reached,
// cells far longer than a list can show, and what a screen reader reads.
#include "app/lists/ReportList.h"
#include "app/GbkQt.h"
#include "app/lists/ListModel.h"
#include "support/GuiWait.h"
#include "support/ShownText.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const std::vector<ListColumn> kColumns = {{"序号", 40}, {"片名", 160}, {"评论", 200}};

std::unique_ptr<ReportList> ShownList()
{
    auto list = std::make_unique<ReportList>(kColumns, nullptr);
    list->setTitleColumn(1);
    list->setRowHeight(20);
    list->resize(420, 200);
    list->show();
    return list;
}

std::vector<std::vector<Text>> Rows(int count)
{
    return std::vector<std::vector<Text>>(static_cast<size_t>(count), {Text(), Gbk("星河拾荒者"), "x"});
}

// What the tooltip of a cell reads once the pointer rests on it.
QString HoverText(ReportList& list, int row, int column)
{
    const QRect cell = list.visualRect(list.model()->index(row, column));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list.viewport(), &hover);
    WaitUntil([] { return QToolTip::isVisible(); }, 3000);
    return ShownToolTip();
}

TEST(ReportListTest, ACellsTooltipReadsAsTheSitesTextNeverAsMarkup)
{
    // Each would be markup to the toolkit: an image it would load, bold, a
    // table, entities it would decode, a link.
    const char* texts[] = {
        "<img src=\"velmora-no-such-file.png\">星河",          "<b>星河</b> 拾荒者",
        "<table><tr><td colspan=99999>星河</td></tr></table>", "星河 &amp; 拾荒者 &lt;b&gt;",
        "<a href=\"http://example.invalid/\">星河</a>",
    };
    const auto list = ShownList();
    list->setToolTipColumn(2);
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        list->deleteAllRows();
        list->appendRows({{Text(), Gbk("星河"), Gbk(text)}}, 0);
        EXPECT_EQ(HoverText(*list, 0, 2), QString::fromUtf8(text));
    }
    QToolTip::hideText();
}

TEST(ReportListTest, AFullListTakesNoMoreRowsAndSaysSoBelowItsRows)
{
    const auto list = ShownList();
    list->setRowLimit(5);
    EXPECT_TRUE(list->appendRows(Rows(3), 0));
    EXPECT_TRUE(list->appendRows(Rows(2), 0));  // exactly full: nothing was left out
    EXPECT_TRUE(list->noteText().isEmpty());
    EXPECT_FALSE(list->appendRows(Rows(4), 0));
    EXPECT_EQ(list->appendRow(), -1);
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->cell(4, 0), "5");
    EXPECT_EQ(list->noteText(), QStringLiteral("列表已满 5 行，其余未显示"));

    // In view below the rows' area, which still shows every row in turn.
    QApplication::processEvents();
    const auto* note = list->findChild<QLabel*>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(ShownText(note), list->noteText());
    const QRect rows = list->viewport()->geometry();
    EXPECT_GT(note->geometry().top(), rows.bottom());
    EXPECT_GE(note->height(), note->fontMetrics().height());
    EXPECT_TRUE(list->rect().contains(note->geometry()));
    list->resize(420, 80);  // fewer rows than the list holds fit
    QApplication::processEvents();
    list->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(note->geometry().top(), list->viewport()->geometry().bottom());
    EXPECT_LE(list->visualRect(list->model()->index(4, 1)).bottom(), list->viewport()->height());

    // Emptied, the list takes rows again and the note goes.
    list->deleteAllRows();
    EXPECT_TRUE(list->noteText().isEmpty());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(list->appendRows(Rows(2), 0));
    EXPECT_EQ(list->rowCount(), 2);
}

TEST(ReportListTest, AListHoldsAHundredThousandRows)
{
    ReportList list(kColumns, nullptr);
    list.setTitleColumn(1);
    EXPECT_EQ(list.rowLimit(), 100000);
    EXPECT_TRUE(list.appendRows(Rows(99990), 0));
    EXPECT_FALSE(list.appendRows(Rows(20), 0));
    EXPECT_EQ(list.rowCount(), 100000);
    EXPECT_EQ(list.cell(99999, 0), "100000");
    EXPECT_EQ(list.noteText(), QStringLiteral("列表已满 100000 行，其余未显示"));
}

TEST(ReportListTest, ACellFarLongerThanTheListShowsItsStartAndKeepsItsText)
{
    Text longText;
    for (int i = 0; i < 100000; ++i)
        longText += Gbk("星河");
    const auto list = ShownList();
    list->appendRows({{Text(), longText, longText}}, 0);
    for (int column : {1, 2}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(list->cell(0, column), longText);
        const QString shown = list->cellIndex(0, column).data().toString();
        EXPECT_EQ(shown.size(), ReportList::kLongestShown + 1);
        EXPECT_TRUE(ToQString(longText).startsWith(shown.chopped(1)));
        EXPECT_EQ(shown.back(), QChar(0x2026));
    }
    // The title's tooltip and reading are bounded too.
    EXPECT_LE(list->cellIndex(0, 1).data(Qt::AccessibleTextRole).toString().size(), ReportList::kLongestShown + 1);
    const QString tip = HoverText(*list, 0, 1);
    EXPECT_EQ(tip.size(), ReportList::kLongestShown + 1);
    QToolTip::hideText();
}

// Each cell reads as its text; a title that carries markup reads as the
// title a person reads, never its tags.
// The darkest grey of the pixels of a cell's text area, as the list drew it.
int DarkestIn(const QImage& image, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

TEST(ReportListTest, ASeenFilmsTitleIsDrawnFadedYetReadable)
{
    const auto list = ShownList();
    list->appendRows(Rows(3), 0);
    list->setRowMarks(0, {ListModel::kSeen, 0, ListModel::kSeen | ListModel::kNew});
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    const QImage image = list->viewport()->grab().toImage();
    const auto title = [&](int row) {
        return list->visualRect(list->cellIndex(row, 1));
    };
    const int seen = DarkestIn(image, title(0));
    const int unseen = DarkestIn(image, title(1));
    const int background = qGray(image.pixel(title(1).right() - 1, title(1).top() + 1));
    EXPECT_GT(seen, unseen + 40) << "faded";
    EXPECT_LT(seen, background - 40) << "still readable";
    // A seen film new to its list: its red "新" fades with the title.
    const QRect marked = title(2);
    int reddest = 0;
    for (int x = marked.left(); x <= marked.right(); ++x) {
        for (int y = marked.top(); y <= marked.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            reddest = std::max(reddest, pixel.red() - pixel.green());
        }
    }
    EXPECT_GT(reddest, 20);
    EXPECT_LT(reddest, 0xd0 - 0x21 - 40) << "the mark is faded too";
}

TEST(ReportListTest, AScreenReaderReadsEachCellAsItShows)
{
    const auto list = ShownList();
    list->appendRows({{Text(), Gbk("<font color=\"#CC0000\">星河</font>  拾荒者"), Gbk("好看 <b>&amp;")},
                      {Text(), Gbk("星河拾荒者"), Text()}},
                     0);
    QApplication::processEvents();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface* table = view->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    const char* const expected[2][3] = {{"1", "星河 拾荒者", "好看 <b>&amp;"}, {"2", "星河拾荒者", ""}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(QAccessible::Name), QString::fromUtf8(expected[row][column]));
        }
    }
}

}  // namespace
