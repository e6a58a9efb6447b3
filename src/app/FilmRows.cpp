#include "app/FilmRows.h"

#include "app/MainWindow.h"
#include "app/ReportList.h"
#include "app/WindowThread.h"

#include <algorithm>

RowWrite AppendFilmRows(const QPointer<MainWindow>& window, int page, const RunSlot& slot, uint64_t run,
                        const std::vector<FilmRow>& films)
{
    return OnWindowThread(window, [&](MainWindow* w) {
        if (!slot.isCurrent(run))
            return RowWrite::Superseded;
        ReportList* list = w->filmList(page);
        list->setEmptyText({});
        // Rows past the list's limit are never copied; one past its room
        // tells the list that rows were left out.
        const size_t taken = std::min(films.size(), static_cast<size_t>(list->roomLeft()) + 1);
        std::vector<std::vector<Text>> rows;
        rows.reserve(taken);
        for (size_t i = 0; i < taken; ++i)
            rows.push_back({Text(), films[i].title, films[i].rating, films[i].url});
        return list->appendRows(rows, kFilmNumber) ? RowWrite::Written : RowWrite::Full;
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
