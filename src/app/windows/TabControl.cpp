#include "app/windows/TabControl.h"

#include <QStackedWidget>
#include <QTabBar>

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)), pages_(new QStackedWidget(this))
{
    bar_->setExpanding(false);
    bar_->setDrawBase(true);
    setFocusProxy(bar_);
    connect(bar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    connect(bar_, &QTabBar::currentChanged, this, &TabControl::currentChanged);
}

void TabControl::addPage(QWidget* page, const QString& title)
{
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

void TabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    bar_->setGeometry(0, 0, width(), kStripHeight);
    pages_->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
}
