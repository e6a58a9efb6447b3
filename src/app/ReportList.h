// A report-style list view: rows of text cells under column headers, the
// program's one kind of list. Window thread only.
//
// Each cell keeps the exact GBK text it was given (cell() returns it byte for
// byte) and shows it converted, as plain text: the first kLongestShown
// characters of it. A column of width 0 is hidden. The row height is fixed per
// list (setRowHeight) and in effect as soon as the call returns.
//
// Tooltips of cells (QTreeWidgetItem::setToolTip) are shown as plain text, at
// most kLongestShown characters: a site's text is never taken for markup.
//
// A list holds at most rowLimit() rows. Rows appended beyond it are left out,
// and the list says so in a grey line at its foot, below the rows
// ("列表已满 100000 行，其余未显示"), until deleteAllRows().
#pragma once

#include "text/Text.h"

#include <QTreeWidget>
#include <vector>

class QLabel;

struct ListColumn {
    const char* header;  // UTF-8
    int width;           // pixels; 0 hides the column
};

class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    ReportList(const std::vector<ListColumn>& columns, QWidget* parent);

    static constexpr int kRowLimit = 100000;
    static constexpr int kLongestShown = 4096;

    int rowCount() const;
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
    int selectedRow() const;  // -1 when none
    void selectRow(int row);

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

    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }

    // `column` holds titles as the site writes them: a cell that carries the
    // site's markup (<font color=…>, <b>…) is drawn with the colour and font
    // style applied, never showing a tag (TitleRuns, worked out once as the
    // cell is stored); the tooltip, and what screen readers read, is the plain
    // title. cell() still returns the site's text. Call before rows are
    // added; -1 (the default) for none.
    void setTitleColumn(int column);
    int titleColumn() const { return titleColumn_; }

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

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    class Delegate;
    void storeCell(QTreeWidgetItem* item, int column, const Text& text) const;
    void noteRowsLeftOut();

    int rowHeight_ = 0;
    int titleColumn_ = -1;
    int rowLimit_ = kRowLimit;
    QString emptyText_;
    QLabel* note_ = nullptr;
};
