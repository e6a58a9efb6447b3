// Titles as the sites write them in their lists, which may carry markup such
// as <font color="#CC0000">片名</font>: what a list draws for them and what a
// person reads.
#pragma once

#include "text/Text.h"

#include <QString>
#include <QTextCharFormat>

#include <cstdint>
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

// `text` without the characters a list never draws: bidi embeddings,
// overrides and isolates, which would reorder what is drawn around them (a
// torrent name ending "\u202Evkm.exe" reads as ending ".mkv"), and the object
// replacement character. Any thread.
QString WithoutLayoutControls(QString text);

// The title's text in runs, the markup applied as colour and font style; tags
// never appear in the text. Only <b>, <strong>, <i>, <em>, <u>, <s>, and the
// colour of <font> and <span> (a color attribute, or color in a style
// attribute) are honoured; every other tag is left out, nothing is loaded, and
// the contents of <style>, <script> and <title> are not text. A "<" that
// starts no tag, or a tag that does not close within a few hundred
// characters, stays as text. Entities are decoded as PlainTitle decodes them.
// Runs of white space, line breaks and blocks become single spaces; bidi
// embedding, override and isolate controls are dropped; the ends are trimmed.
// The work is linear in the title's length. Any thread.
std::vector<TitleRun> TitleRuns(const Text& siteTitle);

// What a person reads of `runs`: their texts joined.
QString TitleRunsText(const std::vector<TitleRun>& runs);

// Characters TitleRuns has looked at so far under the application object
// (Velmora), lookahead included (for tests and diagnostics). Any thread.
uint64_t TitleScanSteps();

// Window thread. Draws `runs` in the text area of an item view cell described
// by `option` (after the cell's background was drawn): left-aligned and
// centred vertically like the view's own text, shortened with "…" when too
// wide. Only the first few hundred characters are laid out, so a long title
// costs no more than a short one. Runs without a colour take the cell's text
// colour; a selected cell draws every run in the highlighted text colour.
void DrawTitleRuns(QPainter* painter, const QStyleOptionViewItem& option, const std::vector<TitleRun>& runs);
