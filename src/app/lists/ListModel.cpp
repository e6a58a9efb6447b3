/*
 * Keeps each list row as one packed block of raw cell bytes and converts text to QString only when
 * a view asks for it. The block starts with one uint32 end offset per column, followed by the
 * cells' bytes one after another. storedText reads a cell back from two neighbouring offsets.
 * appendRows and setCell rebuild the block with pack and then workOutTitle, which keeps title runs
 * only when they carry formatting. The number column stores no bytes: its cell is worked out from
 * the row index.
 */
#include "app/lists/ListModel.h"

#include "app/GbkQt.h"
#include "app/lists/SiteTitle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Each column's end offset takes four bytes at the start of the block.
constexpr size_t kEndSize = sizeof(uint32_t);

// A character takes at most four bytes, so this many bytes of a text hold more
// characters than a cell shows: the rest is never converted.
constexpr size_t kShownBytes = 4 * (ListModel::kLongestShown + 1);

QString Shown(std::string_view text)
{
    // Cuts the bytes before conversion, so a very long cell costs at most kShownBytes of
    // conversion. Layout control characters are removed before the length limit is applied.
    return ListModel::Shortened(WithoutLayoutControls(ToQString(Text(text.substr(0, kShownBytes)))));
}

}  // namespace

ListModel::ListModel(const QStringList& headers, QObject* parent) : QAbstractTableModel(parent), headers_(headers) {}

ListModel::~ListModel() = default;

QString ListModel::Shortened(QString text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest;
    // Keeps a surrogate pair whole: with longest 4096 and a high surrogate at index 4095, the text
    // is cut to 4095 code units before the ellipsis is added.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    text.truncate(cut);
    text += QChar(0x2026);
    return text;
}

bool ListModel::inModel(int row, int column) const
{
    return row >= 0 && row < size() && column >= 0 && column < headers_.size();
}

// Column c spans from the end offset of column c-1 (0 for column 0) to its own end offset. For
// cells "ab", "", "xyz" the ends are 2, 2, 5, so column 1 reads from 2 to 2, which is empty.
std::string_view ListModel::storedText(const Row& row, int column) const
{
    if (!row.cells)
        return {};
    uint32_t begin = 0;
    uint32_t end = 0;
    if (column > 0)
        std::memcpy(&begin, row.cells.get() + (column - 1) * kEndSize, kEndSize);
    std::memcpy(&end, row.cells.get() + column * kEndSize, kEndSize);
    const char* texts = row.cells.get() + headers_.size() * kEndSize;
    return std::string_view(texts + begin, end - begin);
}

Text ListModel::cell(int row, int column) const
{
    if (!inModel(row, column))
        return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    // The number comes from the row's current position, so it needs no storage and no update when
    // rows are appended.
    if (column == r.numberColumn)
        return std::to_string(row + 1);
    return Text(storedText(r, column));
}

uint8_t ListModel::marks(int row) const
{
    return row >= 0 && row < size() ? rows_[static_cast<size_t>(row)].marks : 0;
}

void ListModel::setMarks(int row, uint8_t marks)
{
    if (row >= 0 && row < size())
        rows_[static_cast<size_t>(row)].marks = marks;
}

void ListModel::pack(Row& row, const std::vector<Text>& cells, int numberColumn) const
{
    const size_t columns = static_cast<size_t>(headers_.size());
    const size_t given = std::min(cells.size(), columns);
    const auto stored = [&](size_t column) {
        // The number column and any columns past the given cells store no bytes, but they still
        // write an end offset, so lookups stay uniform.
        return column < given && static_cast<int>(column) != numberColumn;
    };
    constexpr size_t kMost = std::numeric_limits<uint32_t>::max();
    size_t total = 0;
    for (size_t column = 0; column < columns; ++column) {
        if (stored(column))
            total = std::min(kMost, total + cells[column].size());
    }
    row.numberColumn = numberColumn;
    // A row whose cells are all empty allocates no block; storedText then returns empty for every
    // column.
    if (total == 0) {
        row.cells.reset();
        return;
    }
    row.cells = std::make_unique_for_overwrite<char[]>(columns * kEndSize + total);
    char* texts = row.cells.get() + columns * kEndSize;
    uint32_t end = 0;
    for (size_t column = 0; column < columns; ++column) {
        if (stored(column)) {
            // Once the cap is reached, the remaining cells get length 0 and their offsets stay at
            // the cap.
            const size_t length = std::min(cells[column].size(), kMost - end);
            std::memcpy(texts + end, cells[column].data(), length);
            end += static_cast<uint32_t>(length);
        }
        std::memcpy(row.cells.get() + column * kEndSize, &end, kEndSize);
    }
}

void ListModel::workOutTitle(Row& row) const
{
    row.titleRuns.reset();
    if (titleColumn_ < 0 || titleColumn_ >= headers_.size() || titleColumn_ == row.numberColumn)
        return;
    const Text title(storedText(row, titleColumn_));
    std::vector<TitleRun> runs = TitleRuns(title);
    // Most titles carry no markup: one unformatted run of the whole text,
    // which the view draws from the text it shows.
    const bool plain =
        runs.empty() ? title.empty()
                     : runs.size() == 1 && runs[0].format == QTextCharFormat() && runs[0].text == ToQString(title);
    if (!plain)
        row.titleRuns = std::make_unique<std::vector<TitleRun>>(std::move(runs));
}

void ListModel::appendRows(std::span<const std::vector<Text>> rows, int numberColumn)
{
    if (rows.empty())
        return;
    // A number column outside the headers is ignored, so these rows get no number.
    if (numberColumn >= headers_.size())
        numberColumn = -1;
    const int first = size();
    // The view is told about the whole range of new rows at once, rather than once per row.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (const std::vector<Text>& cells : rows) {
        Row row;
        pack(row, cells, numberColumn);
        workOutTitle(row);
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

int ListModel::appendRow()
{
    const int row = size();
    beginInsertRows({}, row, row);
    rows_.emplace_back();
    endInsertRows();
    return row;
}

void ListModel::setCell(int row, int column, const Text& text)
{
    if (!inModel(row, column))
        return;
    Row& r = rows_[static_cast<size_t>(row)];
    // Because the block is packed, changing one cell means reading every cell back and packing the
    // row again.
    std::vector<Text> cells(static_cast<size_t>(headers_.size()));
    for (int c = 0; c < headers_.size(); ++c)
        cells[static_cast<size_t>(c)] = c == column ? text : Text(storedText(r, c));
    // Writing into the number column removes that row's number, so the cell then shows the new
    // text.
    pack(r, cells, r.numberColumn == column ? -1 : r.numberColumn);
    if (column == titleColumn_)
        workOutTitle(r);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}

void ListModel::clear()
{
    beginResetModel();
    rows_.clear();
    // Also gives back the vector's capacity, not only its rows.
    rows_.shrink_to_fit();
    endResetModel();
}

void ListModel::setTitleColumn(int column)
{
    titleColumn_ = column;
    for (Row& row : rows_)
        workOutTitle(row);
    // The title column's change can alter every row's drawing and roles, so the whole table is
    // reported changed.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(size() - 1, columnCount() - 1));
}

const std::vector<TitleRun>* ListModel::titleRuns(int row) const
{
    return row >= 0 && row < size() ? rows_[static_cast<size_t>(row)].titleRuns.get() : nullptr;
}

void ListModel::setToolTipColumn(int column)
{
    toolTipColumn_ = column;
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (index.model() != this || !inModel(row, column))
        return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    switch (role) {
    case Qt::DisplayRole: {
        if (column == r.numberColumn)
            return QString::number(row + 1);
        const std::string_view text = storedText(r, column);
        return text.empty() ? QVariant() : QVariant(Shown(text));
    }
    case Qt::AccessibleTextRole: {
        if (column != titleColumn_ || !r.titleRuns)
            return {};
        const QString reading = Shortened(TitleRunsText(*r.titleRuns));
        // Only offered when it differs from the displayed text, so a screen reader is not given
        // the same words twice.
        return reading != Shown(storedText(r, column)) ? QVariant(reading) : QVariant();
    }
    case Qt::ToolTipRole: {
        QString tip;
        // In the title column the tooltip uses the runs' text when the row has runs, and otherwise
        // the stored text without layout controls. Only the tooltip column's text is trimmed.
        if (column == titleColumn_)
            tip = r.titleRuns ? TitleRunsText(*r.titleRuns)
                              : WithoutLayoutControls(ToQString(Text(storedText(r, column))));
        else if (column == toolTipColumn_)
            tip = WithoutLayoutControls(ToQString(Text(storedText(r, column)))).trimmed();
        return tip.isEmpty() ? QVariant() : QVariant(Shortened(tip));
    }
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
