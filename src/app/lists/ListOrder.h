// The order and the filter a report list (ReportList.h) shows its rows in: a
// proxy over the list's rows (ListModel.h), which stay in the site's order.
// Window thread only.
//
// Each column sorts by its kind: the site's order (the number column: sorting
// by it restores the order the rows came in), a number ("8.5", "1203"; a cell
// that holds none sorts after every number), a date or time (its runs of
// digits compared one by one, "2024-03-09 18:05"), or text by the user's
// locale collation. A column may sort by another's cells (a size shown as
// "15.19 GB" by a hidden column of bytes). Equal cells keep the site's order.
// A column that holds numbers or dates is sorted largest first on its first
// click (InitialSortOrderRole), text A to Z.
//
// The filter keeps the rows whose title holds every word of the filter text,
// letter case and full-width or half-width forms ignored.
#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <optional>
#include <vector>

class ListModel;

enum class ColumnOrder { SiteOrder, Number, Date, Text };

class ListOrder : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ListOrder(ListModel* rows, QObject* parent);

    // How `column` sorts, by the cells of `keyColumn` (-1: its own).
    void setColumnOrder(int column, ColumnOrder order, int keyColumn = -1);
    ColumnOrder columnOrder(int column) const;

    // The words every shown row's title must hold; an empty text shows every
    // row. The title is the list's title column, else column 0.
    void setFilterWords(const QString& text);
    bool filtering() const { return !words_.isEmpty(); }

    // The form a text is compared in by the filter: case folded, full-width
    // forms as half-width ones.
    static QString Folded(const QString& text);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Works out each row's key once for the sort (collation keys, numbers);
    // rows arriving later are compared cell by cell.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Column {
        ColumnOrder order = ColumnOrder::Text;
        int key = -1;
    };
    Column column(int column) const;

    ListModel* rows_;
    std::vector<Column> columns_;
    QStringList words_;
    QCollator collator_;
    // Only while sort() runs, by the rows' model index.
    std::vector<QCollatorSortKey> textKeys_;
    std::vector<std::optional<double>> numberKeys_;
};
