/*
 * Provides a single-selection tree list used as a table. Rows are appended up to a row limit, and
 * each cell keeps its exact program text beside a shortened display copy. The delegate fixes row
 * heights, paints the title column from pre-parsed title runs, and shows escaped plain-text
 * tooltips. Appends past the limit put a note in a strip under the rows, and an empty list can
 * show a grey message instead. Mouse and key handlers turn clicks, double clicks and Enter into
 * the list's own signals.
 */
#include "app/ReportList.h"

#include "app/GbkQt.h"
#include "app/SiteTitle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace {

// Holds the cell's exact bytes, so cell() returns the text unshortened and unconverted.
constexpr int kExactTextRole = Qt::UserRole + 1;
// Marks items created as Row, so RowOf can tell them from other items before casting.
constexpr int kRowType = QTreeWidgetItem::UserType + 1;

// A row of the list. A title cell's look is worked out once, when the cell
// is stored, never while the list paints.
class Row : public QTreeWidgetItem {
public:
    Row() : QTreeWidgetItem(kRowType) {}
    std::vector<TitleRun> titleRuns;
};

const Row* RowOf(const QTreeWidgetItem* item)
{
    return item && item->type() == kRowType ? static_cast<const Row*>(item) : nullptr;
}

// At most `longest` characters of `text`, "…" marking a cut.
QString Shortened(QString text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest;
    // Never splits a surrogate pair: with longest 5 and a high surrogate at index 4, four units
    // stay and the ellipsis makes five.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    text.truncate(cut);
    text += QChar(0x2026);
    return text;
}

} // namespace

// Gives every row of its list the list's fixed height, draws the cells of the
// title column with the site's markup applied, and shows every tooltip as
// plain text.
class ReportList::Delegate : public QStyledItemDelegate {
public:
    Delegate(ReportList* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 or less keeps the style's own height.
        if (list_->rowHeight() > 0)
            size.setHeight(list_->rowHeight());
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != list_->titleColumn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();  // the background, selection and focus; the text follows
        const QWidget* widget = cell.widget;
        (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        // Items that aren't Row get only the background.
        if (const Row* row = RowOf(list_->itemFromIndex(index)))
            DrawTitleRuns(painter, cell, row->titleRuns);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QString tip;
        if (index.column() == list_->titleColumn()) {
            if (const Row* row = RowOf(list_->itemFromIndex(index)))
                tip = TitleRunsText(row->titleRuns);
        } else {
            // Other columns use their tooltip data, trimmed, so a whitespace-only tip counts as
            // none.
            tip = index.data(Qt::ToolTipRole).toString().trimmed();
        }
        if (tip.isEmpty()) {
            // An empty tip hides any tooltip still showing.
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        // A site's text must never be taken for markup (a tooltip of
        // <img src="..."> would load that file), so it goes out escaped.
        QToolTip::showText(event->globalPos(),
                           Qt::convertFromPlainText(Shortened(tip, kLongestShown), Qt::WhiteSpaceNormal),
                           view->viewport(), view->visualRect(index));
        return true;
    }

private:
    ReportList* list_;
};

ReportList::ReportList(const std::vector<ListColumn>& columns, QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new Delegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const auto& c : columns)
        headers << QString::fromUtf8(c.header);
    setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // A column whose width is 0 is hidden rather than sized.
        if (columns[i].width == 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, columns[i].width);
    }
}

int ReportList::rowCount() const
{
    return topLevelItemCount();
}

int ReportList::roomLeft() const
{
    // Never negative, even after the limit is lowered below the row count.
    return std::max(0, rowLimit_ - topLevelItemCount());
}

int ReportList::appendRow()
{
    // A full list notes the refusal and returns -1 instead of a row index.
    if (roomLeft() == 0) {
        noteRowsLeftOut();
        return -1;
    }
    addTopLevelItem(new Row());
    return topLevelItemCount() - 1;  // indexOfTopLevelItem() would scan the whole list
}

bool ReportList::appendRows(const std::vector<std::vector<Text>>& rows, int numberColumn)
{
    // Only the room left is filled: a limit of 100 with 98 rows and 5 given appends 2, notes the
    // rest and returns false.
    const size_t taken = std::min(rows.size(), static_cast<size_t>(roomLeft()));
    if (taken > 0) {
        const int columns = columnCount();
        int count = topLevelItemCount();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(taken));
        for (size_t r = 0; r < taken; ++r) {
            const std::vector<Text>& cells = rows[r];
            auto* item = new Row();
            ++count;
            for (int column = 0; column < columns; ++column) {
                // The number column gets the running row count, 1-based across the whole list, so
                // 3 existing rows make the next numbers 4 and 5 whatever the given cell holds.
                // Missing trailing cells count as empty.
                const Text text = column == numberColumn ? std::to_string(count)
                                  : column < static_cast<int>(cells.size()) ? cells[column]
                                                                             : Text();
                // Empty cells are not stored, so they hold neither display text nor exact bytes.
                if (text.empty() && column != numberColumn)
                    continue;
                storeCell(item, column, text);
            }
            items.append(item);
        }
        // One batch insert instead of one per row.
        addTopLevelItems(items);
    }
    if (taken < rows.size()) {
        noteRowsLeftOut();
        return false;
    }
    return true;
}

void ReportList::setRowLimit(int limit)
{
    // Negative limits become 0, which refuses every row.
    rowLimit_ = std::max(0, limit);
}

void ReportList::noteRowsLeftOut()
{
    setNoteText(QStringLiteral("列表已满 %1 行，其余未显示").arg(rowLimit_));
}

void ReportList::setEmptyText(const QString& text)
{
    // Skips the repaint when the text is unchanged.
    if (emptyText_ == text)
        return;
    emptyText_ = text;
    viewport()->update();
}

void ReportList::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // The message shows only while the list has no rows, inset 12 pixels and drawn in the disabled
    // text colour.
    if (emptyText_.isEmpty() || topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}

QString ReportList::noteText() const
{
    return note_ ? note_->text() : QString();
}

void ReportList::setNoteText(const QString& text)
{
    // No change means no relayout.
    if (noteText() == text)
        return;
    // The label is made on first use and kept; an empty text only hides it.
    if (!note_) {
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("note"));
        note_->setTextFormat(Qt::PlainText);
        note_->setAlignment(Qt::AlignCenter);
        // Grey on the list's own background, like the empty list's text.
        note_->setAutoFillBackground(true);
        note_->setBackgroundRole(QPalette::Base);
        QPalette colours = note_->palette();
        colours.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::Text));
        note_->setPalette(colours);
    }
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    // Relayout so the viewport shrinks or grows by the note's strip.
    updateGeometries();
}

void ReportList::updateGeometries()
{
    // The tree view gives the viewport its top margin (the header) here and
    // takes away any other; the note's strip below the rows is put back.
    QTreeWidget::updateGeometries();
    const bool noted = note_ && !note_->text().isEmpty();
    // The strip is the font's line height plus 8, for example 17 + 8 = 25 pixels; it is 0 without
    // a note.
    const int strip = noted ? fontMetrics().height() + 8 : 0;
    QMargins margins = viewportMargins();
    // Margins are set only when they differ, which avoids needless relayouts.
    if (margins.bottom() != strip) {
        margins.setBottom(strip);
        setViewportMargins(margins);
    }
    if (noted) {
        const QRect rows = viewport()->geometry();
        // The note sits right under the rows and spans their width.
        note_->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), strip);
    }
}

void ReportList::setCell(int row, int column, const Text& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // Rows or columns out of range are ignored.
    if (!item || column < 0 || column >= columnCount())
        return;
    storeCell(item, column, text);
}

void ReportList::storeCell(QTreeWidgetItem* item, int column, const Text& text) const
{
    // The display copy is converted and shortened, while the stored bytes stay exact.
    const QString shown = Shortened(ToQString(text), kLongestShown);
    item->setText(column, shown);
    item->setData(column, kExactTextRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // Only Row items in the title column get runs; for any other cell the store ends after the
    // exact bytes.
    if (column != titleColumn_ || item->type() != kRowType)
        return;
    auto* row = static_cast<Row*>(item);
    row->titleRuns = TitleRuns(text);
    const QString reading = Shortened(TitleRunsText(row->titleRuns), kLongestShown);
    // An accessible reading is set only when the title runs' text differs from what the cell
    // shows; otherwise it is cleared.
    item->setData(column, Qt::AccessibleTextRole, reading != shown ? QVariant(reading) : QVariant());
}

void ReportList::setTitleColumn(int column)
{
    titleColumn_ = column;
    viewport()->update();
}

void ReportList::fitColumnToList(int column)
{
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
}

Text ReportList::cell(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // Out-of-range cells and cells never written read as empty text.
    if (!item || column < 0 || column >= columnCount())
        return {};
    return item->data(column, kExactTextRole).toByteArray().toStdString();
}

void ReportList::deleteAllRows()
{
    clear();
    // Clearing also removes the left-out note and its strip.
    setNoteText({});
}

int ReportList::selectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // Returns -1 when nothing is selected.
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void ReportList::selectRow(int row)
{
    // An invalid row, such as -1, clears the selection.
    if (QTreeWidgetItem* item = topLevelItem(row))
        setCurrentItem(item);
    else
        clearSelection();
}

void ReportList::setRowHeight(int height)
{
    rowHeight_ = height;
    // Make the view measure its rows again now, not at the next layout pass.
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    viewport()->update();
}

void ReportList::mouseReleaseEvent(QMouseEvent* event)
{
    // Base handling runs first, so the selection reflects the click before the signal is emitted.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit leftClicked();
    else if (event->button() == Qt::RightButton)
        emit rightClicked(event->globalPosition().toPoint());
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ReportList::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are consumed here and never reach the tree's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit activatedByKey();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
