// Appending one film row to a list of MainWindow from a worker, as the home
// lists and the search write them: number (the row count after the append),
// title, rating, detail URL.
#pragma once

#include "app/RunSlot.h"
#include "catalogue/pages/FilmRow.h"

#include <QPointer>

class MainWindow;

enum class RowWrite { WindowGone = 0, Written, Superseded };

// Worker thread. Writes the row on the window thread, unless `run` is no
// longer the current run of `slot` or the window is gone.
RowWrite AppendFilmRow(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                       const FilmRow& film);
