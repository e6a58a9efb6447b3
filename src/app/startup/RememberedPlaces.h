// What the windows remember between runs, in config.ini (ConfigLocation.h):
// the sort of each list (section "lists") and the size of each window, with
// the place of MainWindow (section "windows"). Each value is one key's line,
// changed the way SettingsFile.h changes its key (IniFile.h), so the rest of
// the user's file stays as it was.
//
// Only while the application object remembers places (Velmora.h): start-up
// turns that on; without it these calls do nothing, and every list and window
// starts as its layout says. A value that does not read (a hand-edited file)
// is passed over; a failed write is not reported: the list or window simply
// starts as the layout says the next time. Window thread only.
#pragma once

#include <QString>

class QWidget;
class ReportList;

// Sorts `list` as it was last sorted under `name` ("hot", "reviews", ...) and
// keeps each later change of its sort there.
void RememberListSort(ReportList* list, const QString& name);

// Gives `window` the size it had when it was last hidden under `name` (never
// below its minimum nor beyond its screen) and, with `place`, its place when
// that is on a screen; keeps them each time the window is hidden or closed,
// and when the program ends.
void RememberWindowSize(QWidget* window, const QString& name, bool place);
