#include "app/FilmRows.h"

#include "app/MainWindow.h"
#include "app/ReportList.h"
#include "app/WindowThread.h"

RowWrite AppendFilmRows(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                        const std::vector<FilmRow>& films)
{
    std::vector<std::vector<Text>> rows;
    rows.reserve(films.size());
    for (const FilmRow& film : films)
        rows.push_back({Text(), film.title, film.rating, film.url});
    return OnWindowThread(window, [&](MainWindow* w) {
        if (!slot.isCurrent(run))
            return RowWrite::Superseded;
        ReportList* list = w->filmList(page);
        list->setEmptyText({});
        list->appendRows(rows, kFilmNumber);
        return RowWrite::Written;
    });
}

void ShowListFailure(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                     const QString& reason)
{
    OnWindowThread(window, [&](MainWindow* w) {
        if (slot.isCurrent(run))
            w->filmList(page)->setEmptyText(reason);
    });
}
