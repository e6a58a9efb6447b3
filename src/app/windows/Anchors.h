// Controls placed at their layout's pixel geometry that follow a window
// growing beyond its layout size: a control anchored to the right edge moves
// with it or stretches to it, one anchored to the bottom likewise. At the
// layout size every control keeps its layout geometry exactly. Window thread
// only.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

enum Anchor : int {
    kMoveRight = 1,   // keeps its distance to the right edge
    kGrowWidth = 2,   // keeps its left and its distance to the right edge
    kMoveDown = 4,    // keeps its distance to the bottom edge
    kGrowHeight = 8,  // keeps its top and its distance to the bottom edge
};

class Anchors : public QObject {
public:
    // `window` is at its layout size now; the window owns the anchors. The
    // window can then be resized down to that size at least and maximised.
    explicit Anchors(QWidget* window);

    // `control` (placed at its layout geometry already) follows as `anchors`
    // (Anchor values OR'ed) say.
    void add(QWidget* control, int anchors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored {
        QWidget* control;
        QRect layout;
        int anchors;
    };
    void place();

    QWidget* window_;
    QSize layoutSize_;
    std::vector<Anchored> controls_;
};
