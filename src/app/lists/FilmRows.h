// Film rows as the home lists and the search write them into a list of
// MainWindow: number (the row count after each append), title, rating,
// detail URL.
#pragma once

#include "catalogue/pages/FilmRow.h"

#include <vector>

class ReportList;

enum class RowWrite { Written, Full };

// Window thread. Appends `films` to `list` in one step; rows clear the list's
// failure text. Full: the list's row limit left some of `films` out (the list
// says so); the run that filled it should stop.
// The rows of films already seen (WindowLibrary) are marked so.
RowWrite AppendFilmRows(ReportList* list, const std::vector<FilmRow>& films);

// Window thread. Marks every row of `list` seen or not as the library says
// now; other marks stay.
void MarkSeenFilmRows(ReportList* list);

// Window thread. Marks the rows of a detail window's torrent list whose
// torrent was saved before (WindowLibrary::torrentDownloaded).
void MarkDownloadedTorrentRows(ReportList* torrents);
