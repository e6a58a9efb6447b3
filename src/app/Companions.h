// The windows that sit beside MainWindow and follow it when it moves: the
// detail window (against its right edge) and the subtitle window. Each window
// registers itself when it is created; a destroyed window counts as not loaded.
// Window thread only.
#pragma once

#include <QWidget>

QWidget* LoadedDetailWindow();
void RegisterDetailWindow(QWidget* window);
QWidget* LoadedSubtitleWindow();
void RegisterSubtitleWindow(QWidget* window);

// Puts the loaded companions in their places beside `mainWindow`: the detail
// window at its left edge plus its width and its top; the subtitle window at
// its left plus 100 and its top plus 200.
void DockCompanions(const QWidget* mainWindow);
