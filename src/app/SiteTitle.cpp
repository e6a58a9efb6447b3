/*
 * Turns a site's title, which may carry HTML markup, into runs of plain text that each have a
 * reduced character format, and draws those runs on one line of a list cell. TitleRuns either
 * converts the text directly or parses it in a document that loads nothing. It keeps only colour,
 * bold, italic, underline and strike-out for each fragment, merges neighbours whose formats are
 * equal and trims the ends. DrawTitleRuns lays the runs out as one unwrapped line; when that line
 * is too wide, it cuts it and adds "…".
 */
#include "app/SiteTitle.h"

#include "app/GbkQt.h"
#include "catalogue/pages/PlainTitle.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

constexpr size_t kLongestMarkup = 4096;

// A document that never fetches what markup points to (images, style sheets).
class InertDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QTextCharFormat KeptFormat(const QTextCharFormat& from)
{
    // Starts empty, so the markup's font family, size and background are dropped and the cell
    // keeps the list's font.
    QTextCharFormat kept;
    // A link's own colour and underline would promise a click the list has not.
    const bool link = from.isAnchor();
    if (!link && from.hasProperty(QTextFormat::ForegroundBrush) && from.foreground().style() == Qt::SolidPattern)
        kept.setForeground(from.foreground().color());
    // Any weight from DemiBold up becomes plain Bold; lighter weights stay normal.
    if (from.hasProperty(QTextFormat::FontWeight) && from.fontWeight() >= QFont::DemiBold)
        kept.setFontWeight(QFont::Bold);
    if (from.fontItalic())
        kept.setFontItalic(true);
    if (from.fontUnderline() && !link)
        kept.setFontUnderline(true);
    if (from.fontStrikeOut())
        kept.setFontStrikeOut(true);
    return kept;
}

QString SpacesForBreaks(QString text)
{
    for (QChar& c : text) {
        // The title is drawn on a single line, so each line break, no-break space and control
        // character becomes a plain space; object replacement characters, which mark inline
        // objects, are removed.
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar::Nbsp || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

void Append(std::vector<TitleRun>& runs, const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    // After KeptFormat two fragments can end up equal, for example red text in two font sizes;
    // they then join into one run.
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back({text, format});
}

// Trims the whole title's ends across runs, dropping runs left empty.
void TrimRuns(std::vector<TitleRun>& runs)
{
    while (!runs.empty()) {
        QString& text = runs.front().text;
        qsizetype at = 0;
        // The ideographic space U+3000 is trimmed along with ordinary white space. Runs " " and "A
        // " become the single run "A".
        while (at < text.size() && (text[at].isSpace() || text[at] == QChar(0x3000)))
            ++at;
        text.remove(0, at);
        if (!text.isEmpty())
            break;
        runs.erase(runs.begin());
    }
    while (!runs.empty()) {
        QString& text = runs.back().text;
        qsizetype end = text.size();
        while (end > 0 && (text[end - 1].isSpace() || text[end - 1] == QChar(0x3000)))
            --end;
        text.truncate(end);
        if (!text.isEmpty())
            break;
        runs.pop_back();
    }
}

} // namespace

bool CarriesMarkup(const Text& siteTitle)
{
    return PlainTitle(siteTitle) != TextTrim(siteTitle);
}

QString PlainTitleText(const Text& siteTitle)
{
    return ToQString(PlainTitle(siteTitle));
}

std::vector<TitleRun> TitleRuns(const Text& siteTitle)
{
    std::vector<TitleRun> runs;
    // A title longer than kLongestMarkup is never parsed; its plain form becomes one unformatted
    // run. A title without markup is also one run, converted as it stands.
    if (siteTitle.size() > kLongestMarkup || !CarriesMarkup(siteTitle)) {
        Append(runs, SpacesForBreaks(siteTitle.size() > kLongestMarkup ? PlainTitleText(siteTitle)
                                                                         : ToQString(siteTitle)),
               {});
        TrimRuns(runs);
        return runs;
    }
    InertDocument document;
    document.setHtml(ToQString(siteTitle));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            Append(runs, QStringLiteral(" "), {});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            Append(runs, SpacesForBreaks(fragment.text()), KeptFormat(fragment.charFormat()));
        }
    }
    TrimRuns(runs);
    return runs;
}

void DrawTitleRuns(QPainter* painter, const QStyleOptionViewItem& option, const std::vector<TitleRun>& runs)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The same text area and margin as the view's own text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(margin, 0, -margin, 0);
    // Nothing is drawn in a hidden (zero-width) column or for an empty title.
    if (area.width() <= 0 || runs.empty())
        return;

    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColor = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TitleRun& run : runs) {
        QTextCharFormat format = run.format;
        // On a selected row, the site's colours give way to the highlighted text colour.
        if (selected)
            format.clearForeground();
        // Each run becomes a range at its offset in the joined text: runs "ab" and "cde" give
        // ranges (0,2) and (2,3).
        formats.append({static_cast<int>(text.size()), static_cast<int>(run.text.size()), format});
        text += run.text;
    }

    const auto layOut = [&](QTextLayout& layout, const QString& shown, const QList<QTextLayout::FormatRange>& ranges) {
        layout.setText(shown);
        layout.setFont(option.font);
        layout.setFormats(ranges);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::NoWrap);
        textOption.setTextDirection(option.direction);
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // The huge line width keeps the whole title on one line, so naturalTextWidth is its full
        // width.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return line;
    };

    QTextLayout layout;
    QTextLine line = layOut(layout, text, formats);
    if (line.naturalTextWidth() > area.width()) {
        // Cut where "…" still fits, keeping each run's look up to the cut.
        const QString ellipsis(QChar(0x2026));
        const qreal room = area.width() - QFontMetricsF(option.font).horizontalAdvance(ellipsis);
        // Example: a 200-pixel area and an ellipsis 12 pixels wide leave room 188, and the cut
        // falls at the character under x = 188. With no room left, only "…" is drawn.
        const int cut = room > 0 ? line.xToCursor(room, QTextLine::CursorOnCharacter) : 0;
        QString shortened = text.left(cut) + ellipsis;
        QList<QTextLayout::FormatRange> kept;
        for (QTextLayout::FormatRange range : formats) {
            if (range.start >= cut)
                break;
            range.length = std::min(range.length, cut - range.start);
            kept.append(range);
        }
        // When the cut is 0, no range is kept and the ellipsis takes the plain format.
        if (!kept.isEmpty())
            kept.last().length += 1;  // the ellipsis in the look of the last run shown
        layout.clearLayout();
        line = layOut(layout, shortened, kept);
    }

    painter->save();
    painter->setClipRect(area);
    painter->setPen(textColor);
    const qreal top = area.top() + (area.height() - line.height()) / 2.0;
    layout.draw(painter, QPointF(area.left(), top));
    painter->restore();
}
