// A tab control with exact page geometry: the tab strip is the top 22 pixels,
// each page fills the rest, so a page's controls sit at 0,22 of the control.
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

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
    QStackedWidget* pages_;
};
