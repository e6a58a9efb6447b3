// Opening a saved file or a folder with the desktop's handler for it, and
// learning whether a handler took it.
#pragma once

#include <QString>

#include <functional>

// Window thread. Hands `path` to the desktop's opener and returns at once;
// `done` (when given) is called later on the window thread with false when no
// program could open it (no handler for its type, no opener at all), true
// otherwise. With xdg-open on the system its exit status decides; elsewhere
// the toolkit's own answer does.
void OpenWithDesktop(const QString& path, std::function<void(bool opened)> done = {});
