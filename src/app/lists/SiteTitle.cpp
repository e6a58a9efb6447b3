#include "app/lists/SiteTitle.h"

#include "app/GbkQt.h"
#include "app/startup/Velmora.h"
#include "catalogue/pages/PlainTitle.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace {

// A real tag in a title is short (<font color="#CC0000"> is 22); a "<" whose
// tag has not closed this far on is text. This bound keeps the scan linear.
constexpr qsizetype kLongestTag = 256;
// "&#x1F3AC;" and the longest named entity fit.
constexpr qsizetype kLongestEntity = 12;
// Open style elements followed; deeper ones are read as plain text. Bounds the
// search for the element a closing tag closes.
constexpr size_t kDeepest = 32;
// A cell shows far fewer characters than this; the rest is never laid out.
constexpr qsizetype kLongestDrawn = 512;

enum class Tag { Other, Break, Hidden, B, Strong, I, Em, U, S, Font, Span };

Tag TagNamed(QStringView name)
{
    struct Named {
        const char* name;
        Tag tag;
    };
    static constexpr Named kTags[] = {
        {"b", Tag::B},
        {"strong", Tag::Strong},
        {"i", Tag::I},
        {"em", Tag::Em},
        {"u", Tag::U},
        {"s", Tag::S},
        {"font", Tag::Font},
        {"span", Tag::Span},
        {"style", Tag::Hidden},
        {"script", Tag::Hidden},
        {"title", Tag::Hidden},
        // Line breaks and blocks: a space between what they part.
        {"br", Tag::Break},
        {"p", Tag::Break},
        {"div", Tag::Break},
        {"pre", Tag::Break},
        {"blockquote", Tag::Break},
        {"center", Tag::Break},
        {"hr", Tag::Break},
        {"h1", Tag::Break},
        {"h2", Tag::Break},
        {"h3", Tag::Break},
        {"h4", Tag::Break},
        {"h5", Tag::Break},
        {"h6", Tag::Break},
        {"table", Tag::Break},
        {"caption", Tag::Break},
        {"tr", Tag::Break},
        {"td", Tag::Break},
        {"th", Tag::Break},
        {"ul", Tag::Break},
        {"ol", Tag::Break},
        {"li", Tag::Break},
        {"dl", Tag::Break},
        {"dt", Tag::Break},
        {"dd", Tag::Break},
    };
    for (const Named& n : kTags) {
        if (name.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0)
            return n.tag;
    }
    return Tag::Other;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Offset just past the ">" that closes the tag opened at `at`, or -1 when it
// does not close within kLongestTag. Quoted attribute values may hold ">".
qsizetype TagEnd(QStringView s, qsizetype at, uint64_t& steps)
{
    const qsizetype last = std::min(s.size(), at + kLongestTag);
    char16_t quote = 0;
    for (qsizetype i = at + 1; i < last; ++i) {
        ++steps;
        const char16_t c = s[i].unicode();
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

// The value of attribute `name` in `attributes` (the text between a tag's
// name and its ">"), or a null view.
QStringView AttributeValue(QStringView attributes, QLatin1StringView name)
{
    const qsizetype n = attributes.size();
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < n && (IsAsciiSpace(attributes[i]) || attributes[i] == u'/'))
            ++i;
    };
    while (i < n) {
        skipSpaces();
        const qsizetype nameStart = i;
        while (i < n && !IsAsciiSpace(attributes[i]) && attributes[i] != u'=' && attributes[i] != u'/')
            ++i;
        const QStringView attribute = attributes.sliced(nameStart, i - nameStart);
        while (i < n && IsAsciiSpace(attributes[i]))
            ++i;
        QStringView value;
        if (i < n && attributes[i] == u'=') {
            ++i;
            while (i < n && IsAsciiSpace(attributes[i]))
                ++i;
            if (i < n && (attributes[i] == u'"' || attributes[i] == u'\'')) {
                const QChar quote = attributes[i++];
                const qsizetype start = i;
                while (i < n && attributes[i] != quote)
                    ++i;
                value = attributes.sliced(start, i - start);
                if (i < n)
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && !IsAsciiSpace(attributes[i]))
                    ++i;
                value = attributes.sliced(start, i - start);
            }
        }
        if (attribute.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QStringView(u"") : value;
    }
    return {};
}

// An ASCII digit's value (hexadecimal ones too when `hex`), or -1.
int DigitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A colour as HTML writes it: a name, "#RGB", "#RRGGBB", or the hex digits
// without "#" as older pages write them. Always opaque: a see-through title
// would vanish from the list.
QColor ColourOf(QStringView value)
{
    value = value.trimmed();
    QColor colour = QColor::fromString(value);
    if (!colour.isValid() && (value.size() == 3 || value.size() == 6)) {
        bool hex = true;
        for (QChar c : value)
            hex = hex && DigitValue(c, true) >= 0;
        if (hex)
            colour = QColor::fromString(QString(u'#' + value.toString()));
    }
    if (colour.isValid())
        colour.setAlpha(255);
    return colour;
}

// The color declared in a style attribute ("color: red; font-size: 9px").
QColor StyleColour(QStringView style)
{
    QColor colour;
    for (QStringView declaration : style.tokenize(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0 || declaration.first(colon).trimmed().compare(u"color", Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = declaration.sliced(colon + 1).trimmed();
        const qsizetype important = value.indexOf(u'!');
        if (important >= 0)
            value = value.first(important);
        const QColor declared = ColourOf(value);
        if (declared.isValid())
            colour = declared;
    }
    return colour;
}

struct NamedEntity {
    const char* name;
    char16_t character;
};

// The entities a site writes into titles, as PlainTitle knows them; "nbsp"
// reads as a plain space.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", u'&'},        {"lt", u'<'},          {"gt", u'>'},         {"quot", u'"'},        {"apos", u'\''},
    {"nbsp", u' '},       {"middot", u'\u00B7'}, {"times", u'\u00D7'}, {"hellip", u'\u2026'}, {"mdash", u'\u2014'},
    {"ndash", u'\u2013'}, {"ldquo", u'\u201C'},  {"rdquo", u'\u201D'}, {"lsquo", u'\u2018'},  {"rsquo", u'\u2019'},
    {"copy", u'\u00A9'},  {"reg", u'\u00AE'},    {"trade", u'\u2122'}, {"deg", u'\u00B0'},
};

// The entity that starts at `at` (an "&"): its length through ";" and its
// character; false when there is none the program knows there.
bool ReadEntity(QStringView s, qsizetype at, qsizetype& length, char32_t& character, uint64_t& steps)
{
    const qsizetype last = std::min(s.size(), at + 2 + kLongestEntity);
    qsizetype semicolon = -1;
    for (qsizetype i = at + 1; i < last && semicolon < 0; ++i) {
        ++steps;
        if (s[i] == u';')
            semicolon = i;
    }
    if (semicolon <= at + 1)
        return false;
    const QStringView body = s.sliced(at + 1, semicolon - at - 1);
    length = semicolon - at + 1;
    if (body[0] == u'#') {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const QStringView digits = body.sliced(hex ? 2 : 1);
        char32_t value = 0;
        for (QChar c : digits) {
            const int digit = DigitValue(c, hex);
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            if (value > 0x10FFFF)
                return false;
        }
        if (digits.isEmpty() || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        character = value;
        return true;
    }
    for (const NamedEntity& entity : kNamedEntities) {
        if (body == QLatin1StringView(entity.name)) {
            character = entity.character;
            return true;
        }
    }
    return false;
}

// Bidi embeddings, overrides and isolates would reorder what the list draws
// around the title, and the object replacement character stands for nothing.
bool Dropped(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFFFC;
}

}  // namespace

QString WithoutLayoutControls(QString text)
{
    // Every dropped character lies in the BMP, so a UTF-16 unit test suffices.
    text.removeIf([](QChar c) { return Dropped(c.unicode()); });
    return text;
}

namespace {

// Control characters, line breaks and white space that read as one space.
bool Blank(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// Builds the runs character by character. Blanks collapse into one space
// that is written only before the next visible character.
class RunWriter {
public:
    void setFormat(const QTextCharFormat& format)
    {
        format_ = format;
        formatChanged_ = true;
    }

    void breakHere() { space_ = true; }

    void write(char32_t c)
    {
        if (Dropped(c))
            return;
        if (Blank(c) || c == u' ') {
            space_ = true;
            return;
        }
        if (c == 0xA0)
            c = u' ';  // a no-break space is still a space, but one that stays
        if (space_ && !runs_.empty())
            put(u' ');
        space_ = false;
        if (QChar::requiresSurrogates(c)) {
            put(QChar::highSurrogate(c));
            put(QChar::lowSurrogate(c));
        } else {
            put(static_cast<char16_t>(c));
        }
    }

    std::vector<TitleRun> take() { return std::move(runs_); }

private:
    void put(char16_t c)
    {
        if (formatChanged_ || runs_.empty()) {
            formatChanged_ = false;
            if (runs_.empty() || runs_.back().format != format_)
                runs_.push_back({QString(), format_});
        }
        runs_.back().text += QChar(c);
    }

    std::vector<TitleRun> runs_;
    QTextCharFormat format_;
    bool formatChanged_ = false;
    bool space_ = false;
};

struct OpenElement {
    Tag tag;
    QTextCharFormat format;  // the look inside it, outer elements' included
};

void ApplyTag(QStringView s, qsizetype start, qsizetype end, std::vector<OpenElement>& open, RunWriter& out,
              qsizetype& next, uint64_t& steps)
{
    qsizetype at = start + 1;
    const bool closing = s[at] == u'/';
    if (closing)
        ++at;
    const qsizetype nameStart = at;
    while (at < end - 1 && (IsAsciiLetter(s[at]) || (s[at] >= u'0' && s[at] <= u'9')))
        ++at;
    const Tag tag = nameStart == at ? Tag::Other : TagNamed(s.sliced(nameStart, at - nameStart));
    QStringView attributes = s.sliced(at, end - 1 - at);
    const bool selfClosing = attributes.endsWith(u'/');

    switch (tag) {
    case Tag::Other: return;
    case Tag::Break: out.breakHere(); return;
    case Tag::Hidden:
        if (!closing && !selfClosing) {
            // Skip to the element's closing tag; without one, the rest is hidden.
            const QString close = QStringLiteral("</") + s.sliced(nameStart, at - nameStart).toString();
            const qsizetype found = s.indexOf(close, end, Qt::CaseInsensitive);
            const qsizetype stop = found < 0 ? s.size() : found;
            steps += static_cast<uint64_t>(stop - end);
            next = stop;
        }
        return;
    default: break;
    }

    if (closing) {
        // The innermost open element of that name closes, and any opened inside it.
        for (size_t i = open.size(); i-- > 0;) {
            ++steps;
            if (open[i].tag == tag) {
                open.resize(i);
                out.setFormat(open.empty() ? QTextCharFormat() : open.back().format);
                break;
            }
        }
        return;
    }
    if (selfClosing || open.size() >= kDeepest)
        return;
    QTextCharFormat format = open.empty() ? QTextCharFormat() : open.back().format;
    switch (tag) {
    case Tag::B:
    case Tag::Strong: format.setFontWeight(QFont::Bold); break;
    case Tag::I:
    case Tag::Em: format.setFontItalic(true); break;
    case Tag::U: format.setFontUnderline(true); break;
    case Tag::S: format.setFontStrikeOut(true); break;
    default: break;
    }
    QColor colour;
    if (tag == Tag::Font) {
        const QStringView value = AttributeValue(attributes, QLatin1StringView("color"));
        if (!value.isNull())
            colour = ColourOf(value);
    }
    const QStringView style = AttributeValue(attributes, QLatin1StringView("style"));
    if (!style.isNull()) {
        const QColor styled = StyleColour(style);
        if (styled.isValid())
            colour = styled;
    }
    if (colour.isValid())
        format.setForeground(colour);
    open.push_back({tag, format});
    out.setFormat(format);
}

// Trims the whole title's ends across runs, dropping runs left empty.
// (QChar::isSpace takes in the no-break and the full-width space.)
void TrimRuns(std::vector<TitleRun>& runs)
{
    size_t first = 0;
    for (; first < runs.size(); ++first) {
        QString& text = runs[first].text;
        qsizetype at = 0;
        while (at < text.size() && text[at].isSpace())
            ++at;
        text.remove(0, at);
        if (!text.isEmpty())
            break;
    }
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(first));
    while (!runs.empty()) {
        QString& text = runs.back().text;
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        text.truncate(end);
        if (!text.isEmpty())
            break;
        runs.pop_back();
    }
}

}  // namespace

bool CarriesMarkup(const Text& siteTitle)
{
    return PlainTitle(siteTitle) != TextTrim(siteTitle);
}

uint64_t TitleScanSteps()
{
    return Velmora::get().titleScanSteps().load(std::memory_order_relaxed);
}

std::vector<TitleRun> TitleRuns(const Text& siteTitle)
{
    const QString title = ToQString(siteTitle);
    const QStringView s(title);
    uint64_t steps = 0;
    RunWriter out;
    std::vector<OpenElement> open;
    for (qsizetype i = 0; i < s.size();) {
        ++steps;
        const QChar c = s[i];
        if (c == u'<' && i + 1 < s.size()) {
            const QChar next = s[i + 1];
            if (IsAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?') {
                const qsizetype end = TagEnd(s, i, steps);
                if (end > 0) {
                    qsizetype after = end;
                    ApplyTag(s, i, end, open, out, after, steps);
                    i = after;
                    continue;
                }
            }
        } else if (c == u'&') {
            qsizetype length = 0;
            char32_t character = 0;
            if (ReadEntity(s, i, length, character, steps)) {
                out.write(character);
                i += length;
                continue;
            }
        } else if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.write(QChar::surrogateToUcs4(c, s[i + 1]));
            i += 2;
            continue;
        }
        out.write(c.unicode());
        ++i;
    }
    Velmora::get().titleScanSteps().fetch_add(steps, std::memory_order_relaxed);
    std::vector<TitleRun> runs = out.take();
    TrimRuns(runs);
    return runs;
}

QString TitleRunsText(const std::vector<TitleRun>& runs)
{
    QString text;
    for (const TitleRun& run : runs)
        text += run.text;
    return text;
}

void DrawTitleRuns(QPainter* painter, const QStyleOptionViewItem& option, const std::vector<TitleRun>& runs)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The same text area and margin as the view's own text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0 || runs.empty())
        return;

    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColor = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    QString text;
    QList<QTextLayout::FormatRange> formats;
    bool cutShort = false;
    for (const TitleRun& run : runs) {
        QTextCharFormat format = run.format;
        if (selected)
            format.clearForeground();
        const qsizetype length = std::min(run.text.size(), kLongestDrawn - text.size());
        formats.append({static_cast<int>(text.size()), static_cast<int>(length), format});
        text += QStringView(run.text).first(length);
        if (length < run.text.size()) {
            cutShort = true;
            break;
        }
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
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return line;
    };

    QTextLayout layout;
    QTextLine line = layOut(layout, text, formats);
    if (cutShort || line.naturalTextWidth() > area.width()) {
        // Cut where "…" still fits, keeping each run's look up to the cut.
        const QString ellipsis(QChar(0x2026));
        const qreal room = area.width() - QFontMetricsF(option.font).horizontalAdvance(ellipsis);
        const int cut = room > 0 ? line.xToCursor(room, QTextLine::CursorOnCharacter) : 0;
        QString shortened = text.left(cut) + ellipsis;
        QList<QTextLayout::FormatRange> kept;
        for (QTextLayout::FormatRange range : formats) {
            if (range.start >= cut)
                break;
            range.length = std::min(range.length, cut - range.start);
            kept.append(range);
        }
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
