// Where the user's library lives: "velmora/library.sqlite" in the desktop's
// data folder ($XDG_DATA_HOME, ~/.local/share when unset); the demo site's
// visits go to "velmora/library-demo.sqlite" beside it, so that trying the
// demo never mixes with the user's own films. A file named with --library
// wins over both.
#pragma once

#include <QString>

// Any thread. The file to open: `option` (made absolute against the current
// folder) when not empty, else the demo's or the user's default file. Empty
// when the system names no data folder.
QString ChooseLibraryFile(const QString& option, bool demo);
