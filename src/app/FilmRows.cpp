/*
 * Turns films into four-cell rows and appends them in one batch. The number cell is left for the
 * list to fill with its running count.
 */
#include "app/FilmRows.h"

#include "app/MainWindow.h"
#include "app/ReportList.h"

void AppendFilmRows(ReportList* list, const std::vector<FilmRow>& films)
{
    std::vector<std::vector<Text>> rows;
    rows.reserve(films.size());
    for (const FilmRow& film : films)
        rows.push_back({Text(), film.title, film.rating, film.url});
    list->setEmptyText({});
    list->appendRows(rows, kFilmNumber);
}
