// The rows of a list as values: each cell gives back the bytes it was given,
// whatever a site sends, and the number column follows a row's position.
#include "app/lists/ListModel.h"
#include "app/GbkQt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QStringList kHeaders = {"序号", "片名", "评分", "链接"};

TEST(ListModelTest, CellsGiveBackTheirBytesExactly)
{
    // A NUL inside, a lead byte without its trail byte, bytes GBK leaves
    // unmapped, a text longer than a cell shows, an empty one.
    const std::vector<Text> texts = {
        Text("a\0b", 3), "\x81", "\xff\x80\xfe", Gbk("星河拾荒者"), std::string(70000, 'x') + "\xd0", Text(),
    };
    ListModel model(kHeaders, nullptr);
    for (const Text& text : texts)
        model.appendRows(std::vector<std::vector<Text>>{{Text(), text, "8.1", text + "/"}}, 0);
    // Cells beyond the last column are left out, missing ones are empty.
    model.appendRows(std::vector<std::vector<Text>>{{"1", "t", "r", "u", "surplus"}, {Text(), "short"}});

    // Replacing a cell keeps its neighbours as they were.
    model.setCell(1, 2, "");
    model.setCell(3, 1, texts[4]);
    model.setCell(4, 1, "\x81");

    std::vector<std::vector<Text>> expected;
    for (const Text& text : texts)
        expected.push_back({std::to_string(expected.size() + 1), text, "8.1", text + "/"});
    expected[1][2] = "";
    expected[3][1] = texts[4];
    expected[4][1] = "\x81";
    expected.push_back({"1", "t", "r", "u"});
    expected.push_back({"", "short", "", ""});

    ASSERT_EQ(model.size(), static_cast<int>(expected.size()));
    for (int row = 0; row < model.size(); ++row) {
        for (int column = 0; column < kHeaders.size(); ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(model.cell(row, column), expected[row][column]);
        }
    }
    EXPECT_EQ(model.cell(model.size(), 1), Text());
    EXPECT_EQ(model.cell(0, kHeaders.size()), Text());
}

TEST(ListModelTest, TheNumberColumnFollowsTheRowsPosition)
{
    ListModel model(kHeaders, nullptr);
    const std::vector<std::vector<Text>> films(3, {Text(), Gbk("星河"), "7.5", "http://x/1.html"});
    model.appendRows(films, 0);
    model.appendRows(films, 0);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.cell(row, 0), std::to_string(row + 1));
        EXPECT_EQ(model.data(model.index(row, 0)).toString(), QString::number(row + 1));
    }

    // A row appended on its own has no number; a number cell given a text keeps it.
    const int single = model.appendRow();
    EXPECT_EQ(model.cell(single, 0), Text());
    EXPECT_FALSE(model.data(model.index(single, 0)).isValid());
    model.setCell(1, 0, "x");
    EXPECT_EQ(model.cell(1, 0), "x");
    EXPECT_EQ(model.cell(2, 0), "3");

    // Emptied, the list numbers its rows from 1 again.
    model.clear();
    model.appendRows(films, 0);
    EXPECT_EQ(model.cell(0, 0), "1");
    EXPECT_EQ(model.cell(2, 0), "3");
}

TEST(ListModelTest, ShownTextsLeaveOutBidiControlsButTheCellsKeepThem)
{
    // A right-to-left override makes "…\u202Evkm.exe" read as ending ".mkv";
    // isolates and embeddings reorder what follows them as well.
    const Text name = Gbk("星河.1080p.\u202Evkm.exe");
    const Text isolated = Gbk("\u2067ab\u2069 \u202Ac\u202C\uFFFC");
    ListModel model(kHeaders, nullptr);
    model.setToolTipColumn(3);
    model.appendRows(std::vector<std::vector<Text>>{{Text(), name, isolated, name}}, 0);

    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString::fromUtf8("星河.1080p.vkm.exe"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QString::fromUtf8("ab c"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), QString::fromUtf8("星河.1080p.vkm.exe"));
    EXPECT_EQ(model.cell(0, 1), name);
}

}  // namespace
