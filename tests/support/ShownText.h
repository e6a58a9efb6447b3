// What a person reads in a label or tooltip: its text as the toolkit takes it,
// plain or rich. A site's text that was taken for markup reads differently
// from the text itself (tags gone, entities decoded, images as U+FFFC).
#pragma once

#include <QApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolTip>

// The reading of `label`'s text. Rich text is read without laying it out, so
// nothing it names is loaded.
inline QString ShownText(const QLabel* label)
{
    const QString text = label->text();
    const bool rich =
        label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The reading of the tooltip on screen; empty when none is shown.
inline QString ShownToolTip()
{
    if (!QToolTip::isVisible())
        return {};
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label && widget->inherits("QTipLabel") && label->text() == QToolTip::text())
            return ShownText(label);
    }
    return {};
}
