/*
 * Attaches the Esc close shortcut to a window and formats tooltip texts that name a key in the
 * desktop's own notation.
 */
#include "app/windows/WindowKeys.h"

#include <QShortcut>
#include <QWidget>

void CloseOnEscape(QWidget* window)
{
    auto* shortcut = new QShortcut(keys::kClose, window);
    shortcut->setObjectName(QStringLiteral("closeOnEscape"));
    // WindowShortcut makes Esc fire from any control in the window, not only from the focused
    // widget.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}

QString WithShortcut(const QString& text, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}
