// The small close button of the program's windows: its text (what screen
// readers announce) is "关闭软件", and it is drawn as a cross, since the text
// cannot fit in 13x13 pixels.
#pragma once

#include <QPushButton>

class CloseButton : public QPushButton {
    Q_OBJECT
public:
    explicit CloseButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
