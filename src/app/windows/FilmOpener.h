// Opening the film selected on MainWindow's current page: loads the detail
// window, or reloads its contents when it is loaded; the film is then seen
// (WindowLibrary::markSeen). Window thread only.
#pragma once

void OpenFilm();
