// Window placement as the program's layouts use it: a window's left and top
// edges are its outer (frame) position, its width the outer width. Each edge is
// set as a separate move. Window thread only.
#pragma once

#include <QWidget>

inline int WindowLeft(const QWidget* w)
{
    return w->frameGeometry().x();
}
inline int WindowTop(const QWidget* w)
{
    return w->frameGeometry().y();
}
inline int WindowWidth(const QWidget* w)
{
    return w->frameGeometry().width();
}
inline void SetWindowLeft(QWidget* w, int left)
{
    w->move(left, WindowTop(w));
}
inline void SetWindowTop(QWidget* w, int top)
{
    w->move(WindowLeft(w), top);
}
