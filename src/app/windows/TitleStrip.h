// The blue title strip at the top of the program's windows: a picture box that
// holds the window's logo and title texts.
#pragma once

#include <QLabel>

QLabel* CreateTitleStrip(QWidget* parent, const QString& objectName, const QRect& geometry);
