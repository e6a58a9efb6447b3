// Sorting and filtering a report list through its header and its filter: each
// kind of column in its own order, the site's order restored, and the rows a
// command reads being the ones shown where the user picked them.
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "support/ListRows.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// 序号, 片名, 评分, 日期, 字节 (hidden), 大小 (sorted by 字节)
const std::vector<ListColumn> kColumns = {{"序号", 40}, {"片名", 160}, {"评分", 50},
                                          {"日期", 90}, {"字节", 0},   {"大小", 60}};

class ListOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text sorts by the user's collation: here a Chinese user's.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        list = std::make_unique<ReportList>(kColumns, nullptr);
        list->setTitleColumn(1);
        list->setColumnOrder(0, ColumnOrder::SiteOrder);
        list->setColumnOrder(2, ColumnOrder::Number);
        list->setColumnOrder(3, ColumnOrder::Date);
        list->setColumnOrder(5, ColumnOrder::Number, 4);
        list->setRowHeight(20);
        list->resize(500, 300);
        list->show();
        // Numbers that sort differently as text ("10" before "9"), a cell
        // without a number, dates whose text order is wrong ("2024-3-9").
        list->appendRows({{{}, Gbk("banana 香蕉"), "9", "2024-3-9 08:00", "2000", "2 KB"},
                          {{}, Gbk("Apple 苹果"), "10", "2024-03-10", "500", "500 B"},
                          {{}, Gbk("cherry 樱桃"), Gbk("暂无"), "", "", ""},
                          {{}, Gbk("apple pie"), "8.5", "2023-12-31 23:59", "1048576", "1.00 MB"}},
                         0);
    }

    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The titles in the order the list shows them.
    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> titles;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            titles.push_back(GbkToUtf8(list->cell(list->modelRow(list->model()->index(r, 1)), 1)));
        return titles;
    }

    void clickHeader(int column)
    {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<ReportList> list;
};

using Titles = std::vector<std::string>;

TEST_F(ListOrderTest, AHeaderClickSortsByTheColumnsKindAndASecondClickReverses)
{
    struct Case {
        int column;
        Titles first;   // after one click
        Titles second;  // after the second
    };
    const Case cases[] = {
        // Text by the Chinese collation: Han characters before Latin letters.
        {1,
         {"Apple 苹果", "apple pie", "banana 香蕉", "cherry 樱桃"},
         {"cherry 樱桃", "banana 香蕉", "apple pie", "Apple 苹果"}},
        // Numbers, largest first on the first click; no number last both ways.
        {2,
         {"Apple 苹果", "banana 香蕉", "apple pie", "cherry 樱桃"},
         {"apple pie", "banana 香蕉", "Apple 苹果", "cherry 樱桃"}},
        // Dates, newest first.
        {3,
         {"Apple 苹果", "banana 香蕉", "apple pie", "cherry 樱桃"},
         {"apple pie", "banana 香蕉", "Apple 苹果", "cherry 樱桃"}},
        // Sizes by their bytes.
        {5,
         {"apple pie", "banana 香蕉", "Apple 苹果", "cherry 樱桃"},
         {"Apple 苹果", "banana 香蕉", "apple pie", "cherry 樱桃"}},
        // The number column: the site's order, then the other way round.
        {0,
         {"banana 香蕉", "Apple 苹果", "cherry 樱桃", "apple pie"},
         {"apple pie", "cherry 樱桃", "Apple 苹果", "banana 香蕉"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        clickHeader(c.column);
        EXPECT_EQ(shownTitles(), c.first);
        EXPECT_EQ(list->sortColumn(), c.column);
        clickHeader(c.column);
        EXPECT_EQ(shownTitles(), c.second);
    }
    // A third click restores the site's order.
    clickHeader(2);
    clickHeader(2);
    clickHeader(2);
    EXPECT_EQ(list->sortColumn(), -1);
    EXPECT_EQ(shownTitles(), (Titles{"banana 香蕉", "Apple 苹果", "cherry 樱桃", "apple pie"}));
    // The cells keep their rows: the number cell is the site's position.
    EXPECT_EQ(ListRows(list.get(), {0, 1})[3], (std::vector<std::string>{"4", "apple pie"}));
}

TEST_F(ListOrderTest, TextSortsByTheUsersCollationNotByCodePoints)
{
    list->deleteAllRows();
    // By code point 北 (U+5317) comes before 安 (U+5B89); by pinyin "an" before "bei".
    list->appendRows({{{}, Gbk("北京"), "", "", "", ""}, {{}, Gbk("安阳"), "", "", "", ""}}, 0);
    clickHeader(1);
    EXPECT_EQ(shownTitles(), (Titles{"安阳", "北京"}));
}

TEST_F(ListOrderTest, TheRowPickedOnScreenIsTheRowCommandsRead)
{
    clickHeader(2);  // by rating, largest first: "Apple 苹果" (appended second) on top
    list->setCurrentIndex(list->model()->index(0, 1));
    EXPECT_EQ(list->selectedRow(), 1);
    // Rows arriving later take their place; the selection stays on its row.
    list->appendRows({{{}, Gbk("durian"), "99", "", "", ""}}, 0);
    EXPECT_EQ(shownTitles().front(), "durian");
    EXPECT_EQ(list->selectedRow(), 1);
    // selectRow puts the selection on the model's row wherever it is shown.
    list->selectRow(3);
    EXPECT_EQ(list->currentIndex().row(), 3);  // "apple pie": 99, 10, 9, 8.5
    EXPECT_EQ(list->selectedRow(), 3);
}

TEST_F(ListOrderTest, TheFilterKeepsRowsHoldingEveryWordWhateverTheirCaseOrWidth)
{
    struct Case {
        const char* filter;  // UTF-8
        Titles shown;
    };
    const Case cases[] = {
        {"apple", {"Apple 苹果", "apple pie"}},
        {"ＡＰＰＬＥ", {"Apple 苹果", "apple pie"}},  // full-width letters
        {"PIE  apple", {"apple pie"}},                // every word, any order
        {"苹果", {"Apple 苹果"}},
        {"apple 樱桃", {}},
        {"  ", {"banana 香蕉", "Apple 苹果", "cherry 樱桃", "apple pie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        list->setFilterText(QString::fromUtf8(c.filter));
        EXPECT_EQ(shownTitles(), c.shown);
        EXPECT_EQ(list->shownRowCount(), static_cast<int>(c.shown.size()));
        EXPECT_EQ(list->rowCount(), 4);
    }
    // A filtered list still sorts, and its new rows pass the filter first.
    list->setFilterText(QStringLiteral("apple"));
    clickHeader(1);
    list->appendRows({{{}, Gbk("crab apple"), "", "", "", ""}, {{}, Gbk("durian"), "", "", "", ""}}, 0);
    EXPECT_EQ(shownTitles(), (Titles{"Apple 苹果", "apple pie", "crab apple"}));
}

TEST_F(ListOrderTest, TheFilterReadsTheTitleAPersonReadsNotTheSitesMarkup)
{
    list->deleteAllRows();
    list->appendRows({{{}, Gbk("<font color=red>红色</font> 警报"), "", "", "", ""}}, 0);
    list->setFilterText(QStringLiteral("font"));
    EXPECT_EQ(list->shownRowCount(), 0);
    list->setFilterText(QStringLiteral("红色 警报"));
    EXPECT_EQ(list->shownRowCount(), 1);
}

}  // namespace
