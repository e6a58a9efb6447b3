#include "app/lists/FilmRows.h"

#include "app/lists/ReportList.h"
#include "app/windows/MainWindow.h"

#include <algorithm>

RowWrite AppendFilmRows(ReportList* list, const std::vector<FilmRow>& films)
{
    list->setEmptyText({});
    // Rows past the list's limit are never copied; one past its room tells
    // the list that rows were left out.
    const size_t taken = std::min(films.size(), static_cast<size_t>(list->roomLeft()) + 1);
    std::vector<std::vector<Text>> rows;
    rows.reserve(taken);
    for (size_t i = 0; i < taken; ++i)
        rows.push_back({Text(), films[i].title, films[i].rating, films[i].url});
    return list->appendRows(rows, kFilmNumber) ? RowWrite::Written : RowWrite::Full;
}
