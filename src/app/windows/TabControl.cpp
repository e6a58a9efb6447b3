/*
 * Lays out a QTabBar and a QStackedWidget by hand instead of with a layout manager. The strip
 * takes the top kStripHeight pixels, an optional top bar takes the next topHeight_ pixels while it
 * is shown, and the stack fills the rest. The bar's currentChanged selects the stack's page and is
 * re-emitted as the control's own signal. Tab index i therefore shows page i only while addPage
 * keeps both in the same order.
 */
#include "app/windows/TabControl.h"

#include <QStackedWidget>
#include <QTabBar>

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)), pages_(new QStackedWidget(this))
{
    bar_->setExpanding(false);
    bar_->setDrawBase(true);
    // Focus given to the control goes to the tab bar, so the keyboard switches tabs.
    setFocusProxy(bar_);
    connect(bar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    connect(bar_, &QTabBar::currentChanged, this, &TabControl::currentChanged);
}

void TabControl::addPage(QWidget* page, const QString& title)
{
    // The page goes into the stack before its tab exists, so that if adding the tab changes the
    // current index, the stack already has a widget at that index.
    pages_->addWidget(page);
    bar_->addTab(title);
}

int TabControl::count() const
{
    return bar_->count();
}
int TabControl::currentIndex() const
{
    return bar_->currentIndex();
}
void TabControl::setCurrentIndex(int index)
{
    bar_->setCurrentIndex(index);
}
QString TabControl::tabText(int index) const
{
    return bar_->tabText(index);
}
void TabControl::setTabText(int index, const QString& text)
{
    bar_->setTabText(index, text);
}
QWidget* TabControl::page(int index) const
{
    return pages_->widget(index);
}

void TabControl::setTopBar(QWidget* bar, int height)
{
    top_ = bar;
    topHeight_ = height;
    bar->setParent(this);
    relayout();
}

void TabControl::relayout()
{
    bar_->setGeometry(0, 0, width(), kStripHeight);
    // A hidden top bar takes no space. With topHeight_ 30, pages start at y 52 while the bar is
    // shown and at y 22 while it is hidden.
    const int top = top_ && !top_->isHidden() ? topHeight_ : 0;
    if (top_)
        top_->setGeometry(0, kStripHeight, width(), topHeight_);
    pages_->setGeometry(0, kStripHeight + top, width(), height() - kStripHeight - top);
}

void TabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize recomputes the three rectangles, since no layout manager does it.
    relayout();
}
