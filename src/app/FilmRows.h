// Appending film rows to a list of MainWindow from a worker, as the home lists
// and the search write them: number (the row count after each append), title,
// rating, detail URL.
#pragma once

#include "app/RunSlot.h"
#include "catalogue/pages/FilmRow.h"

#include <QPointer>
#include <QString>

#include <vector>

class MainWindow;

enum class RowWrite { WindowGone = 0, Written, Superseded, Full };

// Worker thread. Appends `films` to list `page` (0 to 2) in one step on the
// window thread, unless `run` is no longer the current run of `slot` or the
// window is gone. Rows clear the list's failure text. Full: the list's row
// limit left some of `films` out (the list says so); the run should stop.
RowWrite AppendFilmRows(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                        const std::vector<FilmRow>& films);

// Worker thread. Shows `reason` as the grey text of list `page` while it is
// empty, if `run` is still the current run of `slot`.
void ShowListFailure(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                     const QString& reason);
