/*
 * Draws the close button as a white cross on a filled square instead of its text, red while the
 * mouse is over it or it has focus and grey otherwise.
 */
#include "app/windows/CloseButton.h"

#include <QPainter>

CloseButton::CloseButton(QWidget* parent) : QPushButton(QStringLiteral("关闭软件"), parent)
{
    setObjectName(QStringLiteral("按钮_结束"));
    setToolTip(text());
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hot = underMouse() || hasFocus();
    painter.fillRect(rect(), hot ? QColor(0xd9, 0x3b, 0x3b) : QColor(0xb0, 0xb0, 0xb0));
    painter.setPen(QPen(Qt::white, 1.6));
    // Inset 3.5 px on each side, so in the 13x13 button the cross spans 6 px.
    const QRectF r = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}
