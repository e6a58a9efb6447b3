// A report-style list view: rows of text cells under column headers, the
// program's one kind of list. Window thread only.
//
// The view shows the rows its model (ListModel.h) keeps as values. Each cell
// keeps the exact GBK text it was given (cell() returns it byte for byte) and
// shows it converted, as plain text: the first kLongestShown characters of it.
// A column of width 0 is hidden. The row height is fixed per list
// (setRowHeight) and in effect as soon as the call returns. One row at a time
// is selected, whole.
//
// Row numbers here (cell(), selectedRow(), ...) are the model's, in the order
// the rows were appended; the view shows them through a proxy (ListOrder.h)
// that sorts and filters, so view indexes go through cellIndex() and
// modelRow(). A click on a column header sorts by that column, a second click
// the other way round, a third restores the site's order.
//
// Tooltips of cells (the title column's and setToolTipColumn's) are shown as
// plain text, at most kLongestShown characters: a site's text is never taken
// for markup.
//
// A list holds at most rowLimit() rows. Rows appended beyond it are left out,
// and the list says so in a grey line at its foot, below the rows
// ("列表已满 100000 行，其余未显示"), until deleteAllRows().
#pragma once

#include "app/lists/ListModel.h"
#include "app/lists/ListOrder.h"
#include "text/Text.h"

#include <QTreeView>
#include <vector>

class QLabel;

struct ListColumn {
    const char* header;  // UTF-8
    int width;           // pixels; 0 hides the column
};

class ReportList : public QTreeView {
    Q_OBJECT
public:
    ReportList(const std::vector<ListColumn>& columns, QWidget* parent);

    static constexpr int kRowLimit = 100000;
    static constexpr int kLongestShown = ListModel::kLongestShown;

    // The rows as values. Owned by the list; changed through the list's own
    // calls (appendRows, setCell, deleteAllRows, ...).
    const ListModel& rows() const { return *rows_; }

    int rowCount() const;
    int columnCount() const { return rows_->columnCount(); }
    // At the end; returns the new row's index, or -1 when the list is full
    // (nothing appended, the note at its foot shown).
    int appendRow();
    // Appends `rows` at the end in one step (one repaint), each a list of cell
    // texts from column 0 on. With `numberColumn` set, that cell of each row
    // is the list's row count right after the row was appended ("1" for the
    // first row of an empty list), as if the rows were appended one by one.
    // Only as many as the row limit leaves room for are appended; false when
    // some were left out (the list is full: whoever fills it should stop).
    bool appendRows(const std::vector<std::vector<Text>>& rows, int numberColumn = -1);
    // Rows the limit leaves room for.
    int roomLeft() const;
    void setCell(int row, int column, const Text& text);
    Text cell(int row, int column) const;  // empty outside the list
    void deleteAllRows();
    // Sets the marks (ListModel::Mark) of the rows from `firstRow` on, one
    // per entry, and repaints; rows outside the list are left out.
    void setRowMarks(int firstRow, const std::vector<uint8_t>& marks);
    int selectedRow() const;  // -1 when none
    void selectRow(int row);

    // The view's index of a cell (invalid outside the list), and the row of
    // the model that a view index shows (-1 for none).
    QModelIndex cellIndex(int row, int column) const;
    int modelRow(const QModelIndex& viewIndex) const;

    // A line of grey text shown in the list's empty area while the list has
    // no row (why it is empty: "无法连接 …"); it goes away with the first row.
    // An empty text shows nothing.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }

    // The grey line at the list's foot, below the rows and always in view
    // while set; it takes the height of one line from the rows' area. The
    // list sets it itself when rows were left out; empty hides it.
    void setNoteText(const QString& text);
    QString noteText() const;

    // kRowLimit unless a test lowered it. Call while the list is empty.
    void setRowLimit(int limit);
    int rowLimit() const { return rowLimit_; }

    // Every row is `height` pixels high; with setRowsGrowWithColumn, at least.
    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }
    // A row whose cell in `column` wraps to more lines than its height holds
    // grows to show them all (the review list's comments); the rows follow
    // the column's width. -1 (the default): every row has the fixed height.
    void setRowsGrowWithColumn(int column);
    int rowsGrowWithColumn() const { return growColumn_; }

    // `column` holds titles as the site writes them: a cell that carries the
    // site's markup (<font color=…>, <b>…) is drawn with the colour and font
    // style applied, never showing a tag (TitleRuns, worked out once as the
    // cell is stored); the tooltip, and what screen readers read, is the plain
    // title. cell() still returns the site's text. Best called before rows
    // are added (rows already there are worked out again); -1 (the default)
    // for none.
    void setTitleColumn(int column);
    int titleColumn() const { return rows_->titleColumn(); }

    // The cells of `column` have their own text, trimmed, as tooltip (the
    // review list's comments). -1 (the default) for none.
    void setToolTipColumn(int column);

    // How `column` sorts (ListOrder.h), by the cells of `keyColumn` (-1: its
    // own). Columns sort as text unless told.
    void setColumnOrder(int column, ColumnOrder order, int keyColumn = -1);
    // Sorts by `column` (-1: the site's order) as a header click would.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Shows only the rows whose title holds every word of `text` (ListOrder.h);
    // empty shows every row.
    void setFilterText(const QString& text);
    bool filtering() const { return order_->filtering(); }
    // Rows shown through the filter.
    int shownRowCount() const { return order_->rowCount(); }

    // `column` takes the width the visible columns leave, so the list never
    // scrolls sideways; a longer text is shortened with "…".
    void fitColumnToList(int column);

signals:
    // A left click anywhere in the list (on a row or not), after the click
    // selected its row.
    void leftClicked();
    // Enter or Return pressed on the list: the keyboard's way to open a row.
    void activatedByKey();
    // A right click anywhere in the list, at that global position.
    void rightClicked(QPoint globalPos);
    void doubleClicked();
    // The user or sortBy() changed the sort.
    void sortChanged(int column, Qt::SortOrder order);
    // The rows shown changed: rows added or taken away, or the filter changed.
    void shownRowsChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    class Delegate;
    void noteRowsLeftOut();

    ListModel* rows_ = nullptr;
    ListOrder* order_ = nullptr;
    int rowHeight_ = 0;
    int growColumn_ = -1;
    int rowLimit_ = kRowLimit;
    QString emptyText_;
    QLabel* note_ = nullptr;
};
