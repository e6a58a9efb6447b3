/*
 * Wraps a QTreeView around a ListModel (rows_) that is seen through a ListOrder proxy (order_),
 * which sorts and filters. Row numbers passed in and returned are the model's, and cellIndex and
 * modelRow translate them to and from view indexes. The nested Delegate sizes rows from rowHeight
 * and the grow column, paints title cells as formatted runs with their marks and the seen fade,
 * and escapes tooltips. Appends are capped by roomLeft, and an overflow sets the note label, which
 * updateGeometries keeps in a strip below the rows by widening the viewport's bottom margin.
 * paintEvent draws the empty text only while the model holds no row.
 */
#include "app/lists/ReportList.h"

#include "app/lists/SiteTitle.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Gives every row of its list the list's fixed height, draws the cells of the
// title column with the site's markup applied, and shows every tooltip as
// plain text.
class ReportList::Delegate : public QStyledItemDelegate {
public:
    // The list is the delegate's Qt parent, so the delegate is deleted with it; list_ is only a
    // back pointer for the height, column and row lookups.
    Delegate(ReportList* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height starts as the style's hint and becomes the fixed row height when one is set;
        // only the grow column can make the row taller still. Example: rowHeight 100 with a cell
        // that wraps to 8 lines of 16 px and a margin of 3 gives max(100, 128 + 6) = 134.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (list_->rowHeight() > 0)
            size.setHeight(list_->rowHeight());
        if (index.column() == list_->rowsGrowWithColumn()) {
            // The cell's text wrapped at the column's width as the style wraps
            // it: at word boundaries, or anywhere in a word too long for a line.
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
            // Both side margins come off the column width, and the result is at least 1, so a very
            // narrow column still gets a positive line width.
            const int width = std::max(1, list_->columnWidth(index.column()) - 2 * margin);
            // The cell's line breaks become line separators, which QTextLayout breaks at within
            // the single paragraph it lays out.
            QTextLayout layout(QString(cell.text).replace(QLatin1Char('\n'), QChar::LineSeparator), cell.font);
            QTextOption wrap;
            wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(wrap);
            qreal height = 0;
            layout.beginLayout();
            // Lines are created until the text runs out, and their heights are summed; nothing is
            // drawn, so the lines need no position.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                height += line.height();
            }
            layout.endLayout();
            // Rounding up keeps a fractional total from clipping the last line by a pixel.
            size.setHeight(std::max(size.height(), static_cast<int>(std::ceil(height)) + 2 * margin));
        }
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // With no title column set (-1), no index matches, so every cell takes the style's default
        // painting.
        if (index.column() != list_->titleColumn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString shown = cell.text;
        cell.text.clear();  // the background, selection and focus; the text follows
        const QWidget* widget = cell.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        // Runs are kept per model row, so the proxy index is mapped first. If no runs are stored,
        // the shown text becomes a single unformatted run, and an empty cell draws nothing past
        // its background.
        const int row = list_->modelRow(index);
        const std::vector<TitleRun>* runs = list_->rows().titleRuns(row);
        std::vector<TitleRun> drawn;
        if (!runs && !shown.isEmpty()) {
            drawn.push_back({shown, QTextCharFormat()});  // a title that reads as its text
            runs = &drawn;
        }
        const uint8_t marks = list_->rows().marks(row);
        if (marks & (ListModel::kNew | ListModel::kDownloaded)) {
            // "新" in red on a film new to its list, "已下载" in green on a torrent saved before.
            const bool fresh = marks & ListModel::kNew;
            QTextCharFormat mark;
            mark.setForeground(fresh ? QColor(0xd0, 0x21, 0x21) : QColor(0x2e, 0x7d, 0x32));
            mark.setFontWeight(QFont::Bold);
            std::vector<TitleRun> marked{{fresh ? QStringLiteral("新 ") : QStringLiteral("已下载 "), mark}};
            if (runs)
                marked.insert(marked.end(), runs->begin(), runs->end());
            // The mark run comes before the title runs, and drawn now owns the combined vector.
            drawn = std::move(marked);
            runs = &drawn;
        }
        if (runs && (marks & ListModel::kSeen)) {
            // runs may still point into the model's stored vector, so it is copied into drawn
            // before Fade changes the formats; if drawn already holds them, no copy is made.
            if (runs != &drawn)
                drawn = *runs;
            // Fade also changes cell's palette text colour, which DrawTitleRuns reads as the
            // colour for runs that have no foreground of their own.
            Fade(cell, drawn);
            runs = &drawn;
        }
        if (runs)
            DrawTitleRuns(painter, cell, *runs);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Other help events, such as What's This, and invalid indexes keep the base behaviour.
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString tip = index.data(Qt::ToolTipRole).toString();
        // An empty tip hides any tooltip still showing from another cell, and the false return
        // tells the view that nothing was shown.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        // A site's text must never be taken for markup (a tooltip of
        // <img src="..."> would load that file), so it goes out escaped.
        QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), view->viewport(),
                           view->visualRect(index));
        return true;
    }

private:
    // A seen film's title, faded: its colours mixed with the background they
    // are drawn on, which looks as drawing them at that opacity does. Opaque
    // colours keep the text on the painter's common path: a painter's
    // opacity costs each seen row several times its drawing, and
    // translucent text a new process its first such paint.
    static void Fade(QStyleOptionViewItem& cell, std::vector<TitleRun>& runs)
    {
        constexpr float kSeenOpacity = 0.55f;
        // The colour group is picked as the style picks it: Disabled first, then Normal for an
        // active window, otherwise Inactive.
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        const bool selected = cell.state & QStyle::State_Selected;
        // The colours are mixed with the background the cell is drawn on. Example: black text
        // (0.0) on a white base (1.0) becomes 0.0 × 0.55 + 1.0 × 0.45 = 0.45 grey on every
        // channel, with alpha unchanged.
        const QColor background = selected ? cell.palette.color(group, QPalette::Highlight)
                                  : cell.backgroundBrush.style() == Qt::SolidPattern
                                      ? cell.backgroundBrush.color()
                                      : cell.palette.color(group, QPalette::Base);
        const auto faded = [&background](const QColor& color) {
            const auto mix = [](float front, float back) {
                return front * kSeenOpacity + back * (1 - kSeenOpacity);
            };
            return QColor::fromRgbF(mix(color.redF(), background.redF()), mix(color.greenF(), background.greenF()),
                                    mix(color.blueF(), background.blueF()), color.alphaF());
        };
        // DrawTitleRuns clears every run's foreground in a selected row, so there only the
        // palette's HighlightedText needs fading.
        const QPalette::ColorRole text = selected ? QPalette::HighlightedText : QPalette::Text;
        cell.palette.setColor(group, text, faded(cell.palette.color(group, text)));
        for (TitleRun& run : runs) {
            // A selected row draws every run in the selection's text colour.
            if (selected || !run.format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            QBrush brush = run.format.foreground();
            brush.setColor(faded(brush.color()));
            run.format.setForeground(brush);
        }
    }

    ReportList* list_;
};

ReportList::ReportList(const std::vector<ListColumn>& columns, QWidget* parent) : QTreeView(parent)
{
    QStringList headers;
    for (const auto& c : columns)
        headers << QString::fromUtf8(c.header);
    // The model is built first and the proxy over it, and the view is given the proxy, never the
    // model itself.
    rows_ = new ListModel(headers, this);
    order_ = new ListOrder(rows_, this);
    setModel(order_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new Delegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // The site's order until the user sorts.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSortIndicatorShown(true);
    // A third click goes back to the site's order, also in lists whose
    // number column is hidden.
    header()->setSortIndicatorClearable(true);
    setSortingEnabled(true);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &ReportList::sortChanged);
    // Appends, removals, resets and re-sorts (layoutChanged) of the proxy all reach listeners as
    // shownRowsChanged.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(order_, signal, this, &ReportList::shownRowsChanged);
    connect(order_, &QAbstractItemModel::modelReset, this, &ReportList::shownRowsChanged);
    connect(order_, &QAbstractItemModel::layoutChanged, this, &ReportList::shownRowsChanged);

    // A column of width 0 is hidden rather than sized, and it keeps its place in the model.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (columns[i].width == 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, columns[i].width);
    }
}

int ReportList::rowCount() const
{
    return rows_->size();
}

int ReportList::roomLeft() const
{
    // The floor at 0 covers a limit that is below the current count: a limit of 100 with 120 rows
    // leaves 0, not -20.
    return std::max(0, rowLimit_ - rows_->size());
}

int ReportList::appendRow()
{
    // The note is set again on each refused append, but setNoteText returns early when the text is
    // unchanged.
    if (roomLeft() == 0) {
        noteRowsLeftOut();
        return -1;
    }
    return rows_->appendRow();
}

bool ReportList::appendRows(const std::vector<std::vector<Text>>& rows, int numberColumn)
{
    // Example: with room for 3 and 5 rows given, the first 3 are appended, the note is shown and
    // false is returned. An empty batch on a full list appends nothing and returns true.
    const size_t taken = std::min(rows.size(), static_cast<size_t>(roomLeft()));
    rows_->appendRows(std::span(rows).first(taken), numberColumn);
    if (taken < rows.size()) {
        noteRowsLeftOut();
        return false;
    }
    return true;
}

void ReportList::setRowMarks(int firstRow, const std::vector<uint8_t>& marks)
{
    for (size_t i = 0; i < marks.size(); ++i)
        rows_->setMarks(firstRow + static_cast<int>(i), marks[i]);
    // A single repaint after all the marks are set, rather than one per row.
    viewport()->update();
}

void ReportList::setRowLimit(int limit)
{
    // A negative limit counts as 0, so every append is refused.
    rowLimit_ = std::max(0, limit);
}

void ReportList::noteRowsLeftOut()
{
    setNoteText(QStringLiteral("列表已满 %1 行，其余未显示").arg(rowLimit_));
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
    QTreeView::paintEvent(event);
    // Only the model's size is checked: a filter that hides every row leaves the area blank and
    // shows no empty text.
    if (emptyText_.isEmpty() || rows_->size() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    // The text is wrapped inside the viewport, inset 12 px on each side and centred at the top.
    const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}

QString ReportList::noteText() const
{
    return note_ ? note_->text() : QString();
}

void ReportList::setNoteText(const QString& text)
{
    // The label is created lazily. Clearing a note that was never set returns here and creates
    // nothing.
    if (noteText() == text)
        return;
    if (!note_) {
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("note"));
        // Plain text, so a note's content is never read as markup.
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
    // The note's visibility changes the bottom margin, and updateGeometries works that out and
    // places the label.
    updateGeometries();
}

void ReportList::updateGeometries()
{
    // The tree view gives the viewport its top margin (the header) here and
    // takes away any other; the note's strip below the rows is put back.
    QTreeView::updateGeometries();
    const bool noted = note_ && !note_->text().isEmpty();
    // The strip is one line of the list's font plus 8 px, and it is 0 while there is no note text.
    const int strip = noted ? fontMetrics().height() + 8 : 0;
    QMargins margins = viewportMargins();
    // The margins are reset only when they differ, so repeated layout passes leave them alone.
    if (margins.bottom() != strip) {
        margins.setBottom(strip);
        setViewportMargins(margins);
    }
    if (noted) {
        const QRect rows = viewport()->geometry();
        // The label sits just under the viewport's bottom edge, in the strip the margin frees, and
        // spans the viewport's width.
        note_->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), strip);
    }
}

void ReportList::setCell(int row, int column, const Text& text)
{
    rows_->setCell(row, column, text);
}

void ReportList::setTitleColumn(int column)
{
    rows_->setTitleColumn(column);
    // The delegate picks which column to draw as runs at paint time, so the viewport is repainted.
    viewport()->update();
}

void ReportList::setToolTipColumn(int column)
{
    rows_->setToolTipColumn(column);
}

void ReportList::setColumnOrder(int column, ColumnOrder order, int keyColumn)
{
    order_->setColumnOrder(column, order, keyColumn);
}

void ReportList::sortBy(int column, Qt::SortOrder order)
{
    // A column past the last one falls back to -1, the site's order.
    if (column >= columnCount())
        column = -1;
    sortByColumn(column, order);
}

int ReportList::sortColumn() const
{
    return header()->sortIndicatorSection();
}

Qt::SortOrder ReportList::sortOrder() const
{
    return header()->sortIndicatorOrder();
}

void ReportList::setFilterText(const QString& text)
{
    // The shown count and filtering state are taken before the change, so a filter change that
    // alters neither emits nothing from here.
    const int shown = shownRowCount();
    const bool wasFiltering = filtering();
    order_->setFilterWords(text);
    if (shown != shownRowCount() || wasFiltering != filtering())
        emit shownRowsChanged();
}

void ReportList::fitColumnToList(int column)
{
    // The stretched column absorbs all spare width; with no horizontal scroll bar, long text in it
    // is elided on the right.
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
}

Text ReportList::cell(int row, int column) const
{
    return rows_->cell(row, column);
}

void ReportList::deleteAllRows()
{
    rows_->clear();
    // An empty list has room again, so the full-list note is cleared as well.
    setNoteText({});
}

QModelIndex ReportList::cellIndex(int row, int column) const
{
    // A row that is out of range, or hidden by the filter, maps to an invalid view index.
    const QModelIndex cell = rows_->index(row, column);
    // A proxy between the rows and the view shows them in its own order.
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model()))
        return proxy->mapFromSource(cell);
    return cell;
}

int ReportList::modelRow(const QModelIndex& viewIndex) const
{
    QModelIndex cell = viewIndex;
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(cell.model()))
        cell = proxy->mapToSource(cell);
    // An index that belongs to neither the proxy nor this model maps to -1.
    return cell.isValid() && cell.model() == rows_ ? cell.row() : -1;
}

int ReportList::selectedRow() const
{
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    // Selection is single and by whole rows, so every selected index lies in one row, and the
    // first is enough.
    return cells.isEmpty() ? -1 : modelRow(cells.first());
}

void ReportList::selectRow(int row)
{
    // A row that is hidden by the filter or out of range clears the selection instead.
    const QModelIndex cell = cellIndex(row, 0);
    if (cell.isValid())
        setCurrentIndex(cell);
    else
        clearSelection();
}

void ReportList::setRowsGrowWithColumn(int column)
{
    growColumn_ = column;
    // Uniform heights would give every row the first row's height, so they are turned off while
    // one column can grow rows.
    setUniformRowHeights(column < 0);
    // Resizing the grow column changes where its text wraps, so the rows are laid out again and
    // re-measured through sizeHint.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == growColumn_)
            scheduleDelayedItemsLayout();
    });
}

void ReportList::setRowHeight(int height)
{
    rowHeight_ = height;
    // Make the view measure its rows again now, not at the next layout pass.
    scheduleDelayedItemsLayout();
    // Running the scheduled layout at once makes the new height take effect before the call
    // returns.
    executeDelayedItemsLayout();
    viewport()->update();
}

void ReportList::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so the clicked row is already selected when leftClicked is
    // emitted.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit leftClicked();
    else if (event->button() == Qt::RightButton)
        emit rightClicked(event->globalPosition().toPoint());
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ReportList::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are not passed on, so the tree view's own handling of these keys never
    // runs.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit activatedByKey();
        return;
    }
    QTreeView::keyPressEvent(event);
}
