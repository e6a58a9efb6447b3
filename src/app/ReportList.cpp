#include "app/ReportList.h"

#include "app/GbkQt.h"
#include "app/SiteTitle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

namespace {

constexpr int kExactTextRole = Qt::UserRole + 1;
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
            tip = index.data(Qt::ToolTipRole).toString().trimmed();
        }
        if (tip.isEmpty()) {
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

int ReportList::appendRow()
{
    addTopLevelItem(new Row());
    return topLevelItemCount() - 1;  // indexOfTopLevelItem() would scan the whole list
}

void ReportList::appendRows(const std::vector<std::vector<Text>>& rows, int numberColumn)
{
    if (rows.empty())
        return;
    const int columns = columnCount();
    int count = topLevelItemCount();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const std::vector<Text>& cells : rows) {
        auto* item = new Row();
        ++count;
        for (int column = 0; column < columns; ++column) {
            const Text text = column == numberColumn ? std::to_string(count)
                              : column < static_cast<int>(cells.size()) ? cells[column]
                                                                         : Text();
            if (text.empty() && column != numberColumn)
                continue;
            storeCell(item, column, text);
        }
        items.append(item);
    }
    addTopLevelItems(items);
}

void ReportList::setEmptyText(const QString& text)
{
    if (emptyText_ == text)
        return;
    emptyText_ = text;
    viewport()->update();
}

void ReportList::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (emptyText_.isEmpty() || topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}

void ReportList::setCell(int row, int column, const Text& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount())
        return;
    storeCell(item, column, text);
}

void ReportList::storeCell(QTreeWidgetItem* item, int column, const Text& text) const
{
    const QString shown = Shortened(ToQString(text), kLongestShown);
    item->setText(column, shown);
    item->setData(column, kExactTextRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (column != titleColumn_ || item->type() != kRowType)
        return;
    auto* row = static_cast<Row*>(item);
    row->titleRuns = TitleRuns(text);
    const QString reading = Shortened(TitleRunsText(row->titleRuns), kLongestShown);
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
    if (!item || column < 0 || column >= columnCount())
        return {};
    return item->data(column, kExactTextRole).toByteArray().toStdString();
}

void ReportList::deleteAllRows()
{
    clear();
}

int ReportList::selectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void ReportList::selectRow(int row)
{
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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit activatedByKey();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
