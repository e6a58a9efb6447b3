/*
 * Turns site text into a caption by blanking control, format and line-separator characters,
 * collapsing whitespace, escaping Qt's "[*]" mark and cutting to 80 characters.
 */
#include "app/windows/Caption.h"

QString CaptionText(const QString& siteText)
{
    constexpr qsizetype kLongest = 80;
    // Keeping only 320 characters bounds the work before simplified() shrinks the text.
    QString text = siteText.left(4 * kLongest);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    // "[*]" in a caption is Qt's mark of unsaved changes, never shown as text.
    text.replace(QStringLiteral("[*]"), QStringLiteral("[ * ]"));
    if (text.size() > kLongest) {
        qsizetype cut = kLongest;
        // When the 80th character starts a surrogate pair, the cut is made at 79, so the pair is
        // not split.
        if (text[cut - 1].isHighSurrogate())
            --cut;
        text = text.left(cut) + QChar(0x2026);
    }
    return text;
}
