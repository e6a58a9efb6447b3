/*
 * Sorts and filters a report list through a proxy over its ListModel rows, which stay in the
 * site's order. Each column has an order kind and may take its sort keys from another column.
 * sort() works out collation keys or numbers once for every row, and lessThan reads them by source
 * row; rows outside those keys are compared cell by cell. The filter folds case and width and
 * keeps a row only when its readable title contains every word.
 */
#include "app/lists/ListOrder.h"

#include "app/GbkQt.h"
#include "app/lists/ListModel.h"

#include <QRegularExpression>

#include <charconv>
#include <optional>
#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first number of a cell ("8.5", "-3", "1203 人"); none when it holds none.
std::optional<double> NumberIn(const Text& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // A minus sign counts only when a digit follows it: "-3" reads -3, while "a-b 7" skips the
        // dash and reads 7. "1203 人" reads 1203.
        const bool sign = text[i] == '-' && i + 1 < text.size() && IsDigit(text[i + 1]);
        if (!IsDigit(text[i]) && !sign)
            continue;
        double value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error == std::errc())
            return value;
        // The scan stops at the first number it finds; if from_chars cannot give a value there,
        // the cell counts as holding no number.
        return std::nullopt;
    }
    return std::nullopt;
}

// The runs of digits of a cell, as numbers; only the first 8 count.
std::vector<uint64_t> DigitRuns(const Text& text)
{
    std::vector<uint64_t> runs;
    // "2024-03-09 18:05" gives {2024, 3, 9, 18, 5}. Runs after the eighth are ignored.
    for (size_t i = 0; i < text.size() && runs.size() < 8;) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        uint64_t value = 0;
        for (int digits = 0; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            // Digits past the eighteenth of a run are read over but not added, so the value always
            // fits in 64 bits.
            if (digits < 18)
                value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        }
        runs.push_back(value);
    }
    return runs;
}

}  // namespace

ListOrder::ListOrder(ListModel* rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows)
{
    setSourceModel(rows);
    // Rows arriving later take their place in the order and the filter.
    setDynamicSortFilter(true);
    // Numeric mode compares runs of digits by value, so "part 2" sorts before "part 10".
    collator_.setNumericMode(true);
}

void ListOrder::setColumnOrder(int column, ColumnOrder order, int keyColumn)
{
    if (column < 0)
        return;
    // A column grown into this way but never set keeps the default: text, sorted by its own cells.
    if (columns_.size() <= static_cast<size_t>(column))
        columns_.resize(static_cast<size_t>(column) + 1);
    columns_[static_cast<size_t>(column)] = {order, keyColumn};
}

ListOrder::Column ListOrder::column(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)]
                                                                        : Column();
}

ColumnOrder ListOrder::columnOrder(int column) const
{
    return this->column(column).order;
}

QString ListOrder::Folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

void ListOrder::setFilterWords(const QString& text)
{
    QStringList words = Folded(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The same words as before leave the filter as it is, so typing extra spaces does not filter
    // the rows again.
    if (words == words_)
        return;
    words_ = std::move(words);
    invalidateFilter();
}

bool ListOrder::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (words_.isEmpty())
        return true;
    const int titleColumn = rows_->titleColumn() >= 0 ? rows_->titleColumn() : 0;
    // The title a person reads: the site's markup taken away.
    const QModelIndex cell = rows_->index(sourceRow, titleColumn);
    QVariant title = rows_->data(cell, Qt::ToolTipRole);
    // The tooltip role gives the title without markup; when it is empty, the displayed text is
    // used instead.
    if (!title.isValid())
        title = rows_->data(cell, Qt::DisplayRole);
    const QString folded = Folded(title.toString());
    for (const QString& word : words_) {
        if (!folded.contains(word))
            return false;
    }
    return true;
}

bool ListOrder::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Column by = column(left.column());
    const int key = by.key >= 0 ? by.key : left.column();
    switch (by.order) {
    case ColumnOrder::SiteOrder: return left.row() < right.row();
    case ColumnOrder::Number: {
        const auto number = [&](int row) {
            return static_cast<size_t>(row) < numberKeys_.size() ? numberKeys_[static_cast<size_t>(row)]
                                                                 : NumberIn(rows_->cell(row, key));
        };
        const std::optional<double> a = number(left.row());
        const std::optional<double> b = number(right.row());
        // Cells without a number go after the numbers, in either direction.
        if (a && b)
            return *a < *b;
        // Qt reverses the comparison for descending order, so the answer depends on the direction.
        // Ascending, the row with a number is less than the other; descending, the row without one
        // is less. Either way the row without a number ends up last.
        if (a || b)
            return sortOrder() == Qt::AscendingOrder ? a.has_value() : b.has_value();
        return false;
    }
    case ColumnOrder::Date: {
        const std::vector<uint64_t> a = DigitRuns(rows_->cell(left.row(), key));
        const std::vector<uint64_t> b = DigitRuns(rows_->cell(right.row(), key));
        // Cells with no digits go last in either direction, as in the number case. Otherwise the
        // runs are compared one after another, and a shorter list that is a prefix of the other
        // sorts first.
        if (a.empty() != b.empty())
            return sortOrder() == Qt::AscendingOrder ? !a.empty() : !b.empty();
        return a < b;
    }
    case ColumnOrder::Text:
        // Cached keys are used only when both rows have one; a row appended after sort() began is
        // compared through the collator.
        if (static_cast<size_t>(std::max(left.row(), right.row())) < textKeys_.size())
            return textKeys_[static_cast<size_t>(left.row())].compare(textKeys_[static_cast<size_t>(right.row())]) < 0;
        return collator_.compare(ToQString(rows_->cell(left.row(), key)), ToQString(rows_->cell(right.row(), key))) < 0;
    }
    return false;
}

void ListOrder::sort(int column, Qt::SortOrder order)
{
    const Column by = this->column(column);
    const int key = by.key >= 0 ? by.key : column;
    if (column >= 0 && by.order == ColumnOrder::Text) {
        // Keys are indexed by source row, which is the index lessThan receives.
        textKeys_.reserve(static_cast<size_t>(rows_->size()));
        for (int row = 0; row < rows_->size(); ++row)
            textKeys_.push_back(collator_.sortKey(ToQString(rows_->cell(row, key))));
    } else if (column >= 0 && by.order == ColumnOrder::Number) {
        numberKeys_.reserve(static_cast<size_t>(rows_->size()));
        for (int row = 0; row < rows_->size(); ++row)
            numberKeys_.push_back(NumberIn(rows_->cell(row, key)));
    }
    QSortFilterProxyModel::sort(column, order);
    // Swapping with empty vectors frees their memory. Later comparisons made by the dynamic sort
    // for new rows then read cells directly.
    std::vector<QCollatorSortKey>().swap(textKeys_);
    std::vector<std::optional<double>>().swap(numberKeys_);
}

QVariant ListOrder::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal) {
        const ColumnOrder order = columnOrder(section);
        // Number and date columns sort largest first on their first click; text and site order
        // sort ascending.
        const bool largestFirst = order == ColumnOrder::Number || order == ColumnOrder::Date;
        return static_cast<int>(largestFirst ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}
