// A push button of the program's windows: its caption, the object name the
// window's code and the tests find it by, and its place in the window's
// default layout. Window thread only.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

inline QPushButton* NewButton(const char* name, const char* text, QRect place, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    return button;
}
