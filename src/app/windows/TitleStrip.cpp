/*
 * Builds the title strip as a plain QLabel at a fixed geometry. The style sheet uses an ID
 * selector on the object name, so the gradient and rounded corners apply to the strip and not to
 * labels placed on it.
 */
#include "app/windows/TitleStrip.h"

QLabel* CreateTitleStrip(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* strip = new QLabel(parent);
    strip->setObjectName(objectName);
    strip->setGeometry(geometry);
    strip->setAccessibleName(QStringLiteral("标题栏"));
    strip->setStyleSheet(
        QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f4f7f, stop:1 #5a86c2);"
                       " border-radius: 4px; }")
            .arg(objectName));
    return strip;
}
