/*
 * Appends one film row to a page's list on the window thread, and gives up when the run was
 * superseded.
 */
#include "catalogue/FilmRowWriter.h"

#include "app/MainWindow.h"
#include "app/ReportList.h"
#include "app/WindowThread.h"

#include <string>

RowWrite AppendFilmRow(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                       const FilmRow& film)
{
    return OnWindowThread(window, [&](MainWindow* w) {
        // The run is checked on the window thread itself, just before writing, so a newer run that
        // started meanwhile still wins.
        if (!slot.isCurrent(run))
            return RowWrite::Superseded;
        ReportList* list = w->filmList(page);
        const int row = list->appendRow();
        // The number is the row count after the append, so the first row reads "1".
        list->setCell(row, kFilmNumber, std::to_string(list->rowCount()));
        list->setCell(row, kFilmTitle, film.title);
        list->setCell(row, kFilmRating, film.rating);
        list->setCell(row, kFilmLink, film.url);
        return RowWrite::Written;
    });
}
