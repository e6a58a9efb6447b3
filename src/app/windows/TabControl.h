// A tab control with exact page geometry: the tab strip is the top 22 pixels,
// each page fills the rest, so a page's controls sit at 0,22 of the control.
// A bar shared by the pages (setTopBar) may sit between the strip and the
// pages while it is shown; the pages then start below it.
// Window thread only.
#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

class TabControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 22;

    explicit TabControl(QWidget* parent);

    // Adds a page whose only content is `page`, sized to fill it.
    void addPage(QWidget* page, const QString& title);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QWidget* page(int index) const;
    QTabBar* tabBar() const { return bar_; }
    // `bar` (owned by the control from now on) over the pages, `height`
    // pixels high while it is visible; call relayout() after showing or
    // hiding it.
    void setTopBar(QWidget* bar, int height);
    void relayout();

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
    QStackedWidget* pages_;
    QWidget* top_ = nullptr;
    int topHeight_ = 0;
};
