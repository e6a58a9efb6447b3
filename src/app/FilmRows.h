// Film rows as the home lists and the search write them into a list of
// MainWindow: number (the row count after each append), title, rating,
// detail URL.
#pragma once

#include "catalogue/pages/FilmRow.h"

#include <vector>

class ReportList;

// Window thread. Appends `films` to `list` in one step; rows clear the list's
// failure text.
void AppendFilmRows(ReportList* list, const std::vector<FilmRow>& films);
