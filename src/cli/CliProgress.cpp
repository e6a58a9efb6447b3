#include "cli/CliProgress.h"

#include "cli/CliTable.h"

namespace {

// The terminal control that erases from the cursor to the line's end.
constexpr char kEraseLine[] = "\r\x1b[K";

// `text` cut so that it fits `columns - 1` cells (a line that wraps cannot be
// rewritten in place); a wide (CJK) character takes two cells.
QString FitToColumns(const QString& text, int columns)
{
    if (columns <= 1)
        return text;
    int cells = 0;
    QString fitted;
    for (const QChar c : text) {
        const int width = c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : 1;
        if (cells + width > columns - 1)
            break;
        cells += width;
        fitted += c;
    }
    return fitted;
}

}  // namespace

CliProgress::CliProgress(std::ostream& out, std::ostream& err, bool enabled, int columns)
    : out_(out), err_(err), enabled_(enabled), columns_(columns)
{
}

CliProgress::~CliProgress()
{
    clear();
}

void CliProgress::show(const QString& text)
{
    if (!enabled_)
        return;
    out_.flush();
    err_ << kEraseLine << TsvEscape(FitToColumns(text, columns_).toStdString()) << std::flush;
    shown_ = true;
}

void CliProgress::clear()
{
    if (!shown_)
        return;
    err_ << kEraseLine << std::flush;
    shown_ = false;
}
