// Titles as the sites write them in their lists, which may carry markup such
// as <font color="#CC0000">片名</font>: what a list draws for them and what a
// person reads. Window thread only (the parsing uses the toolkit's text
// document).
#pragma once

#include "web/Text.h"

#include <QString>
#include <QTextCharFormat>

#include <vector>

class QPainter;
class QStyleOptionViewItem;

// A stretch of a title in one look.
struct TitleRun {
    QString text;
    QTextCharFormat format;  // only colour, bold, italic, underline, strike-out; empty for plain text
};

// True when the title carries markup: tags or entities that PlainTitle takes away.
bool CarriesMarkup(const Text& siteTitle);

// The title's text in runs, the markup applied as colour and font style; tags
// never appear in the text. Anything else the markup asks for (images, links,
// sizes, fonts, tables, style sheets) is left out and nothing is loaded.
// Line breaks and blocks become single spaces; the ends are trimmed. A title
// without markup is one plain run. Titles over 4096 bytes are taken as plain
// text (PlainTitle).
std::vector<TitleRun> TitleRuns(const Text& siteTitle);

// A person's reading of the title (PlainTitle) as a string.
QString PlainTitleText(const Text& siteTitle);

// Draws `runs` in the text area of an item view cell described by `option`
// (after the cell's background was drawn): left-aligned and centred
// vertically like the view's own text, shortened with "…" when too wide.
// Runs without a colour take the cell's text colour; a selected cell draws
// every run in the highlighted text colour.
void DrawTitleRuns(QPainter* painter, const QStyleOptionViewItem& option, const std::vector<TitleRun>& runs);
