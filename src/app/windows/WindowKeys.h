// The program's keyboard shortcuts and how a control names its key.
//
//   Ctrl+F  MainWindow: the cursor into the search box
//   Ctrl+L  MainWindow: the cursor into the filter box over the lists
//   F5      MainWindow: "刷新列表", refresh the current home list
//   Esc     DetailWindow and the companion windows: close the window;
//           MainWindow's filter box: clear the filter
//   Ctrl+Q  anywhere: end the program
//
// Window thread only.
#pragma once

#include <QKeySequence>
#include <QString>

class QWidget;

namespace keys {
inline constexpr QKeyCombination kSearch{Qt::CTRL | Qt::Key_F};
inline constexpr QKeyCombination kFilter{Qt::CTRL | Qt::Key_L};
inline constexpr QKeyCombination kRefresh{Qt::Key_F5};
inline constexpr QKeyCombination kClose{Qt::Key_Escape};
inline constexpr QKeyCombination kQuit{Qt::CTRL | Qt::Key_Q};
}  // namespace keys

// Esc anywhere in `window` closes it as its close button does (closeEvent
// runs, so the window stops its work). A window calls this once, on itself,
// when it builds its controls; the shortcut belongs to the window.
void CloseOnEscape(QWidget* window);

// A tooltip that names the key: "text (Ctrl+F)", the key as this desktop
// writes it.
QString WithShortcut(const QString& text, const QKeySequence& key);
