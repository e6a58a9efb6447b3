/*
 * Writes film search results into a report list and keeps each row's seen or downloaded mark in
 * step with the window library. A row's number cell is filled by the list itself, so only title,
 * rating and URL are passed. Each marking pass builds one mark per row and hands all of them to
 * the list in a single setRowMarks call, keeping every other mark bit unchanged.
 */
#include "app/lists/FilmRows.h"

#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "library/FilmId.h"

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
    const int first = list->rowCount();
    const RowWrite written = list->appendRows(rows, kFilmNumber) ? RowWrite::Written : RowWrite::Full;
    const WindowLibrary& library = Velmora::get().library();
    // Sized by the rows that were actually added, not by `taken`. Index i matches films[i] because
    // rows are appended in the order they are given.
    std::vector<uint8_t> marks(static_cast<size_t>(list->rowCount() - first));
    bool any = false;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (library.seen(FilmIdOfUrl(films[i].url))) {
            marks[i] = ListModel::kSeen;
            any = true;
        }
    }
    if (any)
        list->setRowMarks(first, marks);
    return written;
}

void MarkSeenFilmRows(ReportList* list)
{
    const WindowLibrary& library = Velmora::get().library();
    const ListModel& rows = list->rows();
    std::vector<uint8_t> marks(static_cast<size_t>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        // Clears only the seen bit, so the new or downloaded marks set by other passes survive
        // when the row is marked again.
        const uint8_t kept = rows.marks(row) & ~ListModel::kSeen;
        marks[static_cast<size_t>(row)] =
            library.seen(FilmIdOfUrl(rows.cell(row, kFilmLink))) ? kept | ListModel::kSeen : kept;
    }
    list->setRowMarks(0, marks);
}

void MarkDownloadedTorrentRows(ReportList* torrents)
{
    const WindowLibrary& library = Velmora::get().library();
    const ListModel& rows = torrents->rows();
    std::vector<uint8_t> marks(static_cast<size_t>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const Text uhash = rows.cell(row, kTorrentUhash);
        const uint8_t kept = rows.marks(row) & ~ListModel::kDownloaded;
        marks[static_cast<size_t>(row)] =
            !uhash.empty() && library.torrentDownloaded(uhash) ? kept | ListModel::kDownloaded : kept;
    }
    torrents->setRowMarks(0, marks);
}
