// The windows that sit beside MainWindow and follow it when it moves: the
// detail window (against its right edge) and the subtitle window, as the
// application object knows them loaded (Velmora). Window thread only.
#pragma once

class QWidget;

// Puts the loaded companions in their places beside `mainWindow`: the detail
// window at its left edge plus its width and its top; the subtitle window at
// its left plus 100 and its top plus 200.
void DockCompanions(const QWidget* mainWindow);
