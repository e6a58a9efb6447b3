/*
 * Makes controls follow a window that grows past its layout size. It records the window's layout
 * size and each control's layout rectangle, and on every resize it rebuilds each control's
 * rectangle from the layout rectangle plus the growth beyond that size, as the control's anchor
 * bits say.
 */
#include "app/windows/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

Anchors::Anchors(QWidget* window) : QObject(window), window_(window), layoutSize_(window->size())
{
    // Because the minimum is the layout size, the window cannot shrink below it and the growth is
    // never negative.
    window->setMinimumSize(layoutSize_);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->installEventFilter(this);
}

void Anchors::add(QWidget* control, int anchors)
{
    controls_.push_back({control, control->geometry(), anchors});
    place();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    // Returning false lets the window handle its own resize as usual.
    return false;
}

void Anchors::place()
{
    // For example, with a layout width of 400 and a window 520 wide, dx is 120: a kMoveRight
    // control at x 300 goes to 420, and a kGrowWidth control 100 wide becomes 220.
    const int dx = std::max(0, window_->width() - layoutSize_.width());
    const int dy = std::max(0, window_->height() - layoutSize_.height());
    for (const Anchored& a : controls_) {
        QRect r = a.layout;
        if (a.anchors & kMoveRight)
            r.translate(dx, 0);
        if (a.anchors & kGrowWidth)
            r.setWidth(r.width() + dx);
        if (a.anchors & kMoveDown)
            r.translate(0, dy);
        if (a.anchors & kGrowHeight)
            r.setHeight(r.height() + dy);
        if (a.control->geometry() != r)
            a.control->setGeometry(r);
    }
}
