// The rows of a report list (ReportList.h) as values, in the order they were
// appended: the site's order. Window thread only.
//
// Each cell keeps the exact GBK text it was given, byte for byte; nothing
// converted is kept. The view asks for a cell's text through the item model
// interface and gets it converted then. A row costs its texts and a few words:
// its cells are packed into one block, a number column is worked out from the
// row's position, and a title keeps its runs (SiteTitle.h) only when they
// differ from its text.
#pragma once

#include "app/lists/SiteTitle.h"
#include "text/Text.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A cell shows at most this many characters of its text, "…" marking a cut.
    static constexpr int kLongestShown = 4096;

    // One column per header.
    ListModel(const QStringList& headers, QObject* parent);
    ~ListModel() override;

    int size() const { return static_cast<int>(rows_.size()); }

    // The cell's text as it was given, or the row's number in its number
    // column; empty outside the model.
    Text cell(int row, int column) const;

    // Appends `rows` at the end in one step, each a list of cell texts from
    // column 0 on (missing cells are empty, cells beyond the last column left
    // out). With `numberColumn` set, that cell of each row reads the row's
    // number: its position + 1, the row count right after it was appended.
    // A row keeps less than 4 GiB of text (its last cells are cut there).
    void appendRows(std::span<const std::vector<Text>> rows, int numberColumn = -1);
    // Appends a row of empty cells (no number); returns its index.
    int appendRow();
    // Replaces one cell's text; a number cell then keeps `text` instead of the
    // number. Nothing outside the model.
    void setCell(int row, int column, const Text& text);
    void clear();

    // The column of titles as the site writes them: their cells are drawn
    // from their runs, and read (tooltip, screen readers) as the title a
    // person reads. -1 (the default) for none.
    void setTitleColumn(int column);
    int titleColumn() const { return titleColumn_; }
    // The runs the title of `row` is drawn in; null when the title reads as
    // its own text (drawn plainly, as shown: the view's DisplayRole text).
    const std::vector<TitleRun>* titleRuns(int row) const;

    // What the user's library says of a row's film, drawn by the view with the
    // title (ReportList); a mark changes no role, so setting one tells no
    // view: the caller repaints. 0 for a new row; nothing outside the model.
    enum Mark : uint8_t { kSeen = 1, kNew = 2, kDownloaded = 4 };
    uint8_t marks(int row) const;
    void setMarks(int row, uint8_t marks);

    // The column whose cells have their own text as tooltip; -1 (the
    // default) for none.
    void setToolTipColumn(int column);

    // Roles: DisplayRole, the cell's text converted, at most kLongestShown
    // characters (nothing for an empty cell); AccessibleTextRole in the title
    // column, the title a person reads where it differs from the displayed
    // text; ToolTipRole in the title column, the title a person reads, in the
    // tooltip column the cell's text, trimmed, both at most kLongestShown
    // characters (nothing when that is empty).
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // At most `longest` characters of `text`, "…" marking a cut.
    static QString Shortened(QString text, qsizetype longest = kLongestShown);

private:
    struct Row {
        // columnCount() end offsets (uint32_t), then the cells' texts one
        // after another; null while every cell is empty.
        std::unique_ptr<char[]> cells;
        // Only for a title whose runs differ from its text.
        std::unique_ptr<std::vector<TitleRun>> titleRuns;
        int numberColumn = -1;
        uint8_t marks = 0;  // fits in the padding after numberColumn: rows grow no bigger
    };

    std::string_view storedText(const Row& row, int column) const;
    void pack(Row& row, const std::vector<Text>& cells, int numberColumn) const;
    void workOutTitle(Row& row) const;
    bool inModel(int row, int column) const;

    QStringList headers_;
    std::vector<Row> rows_;
    int titleColumn_ = -1;
    int toolTipColumn_ = -1;
};
