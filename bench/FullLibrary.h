// A library as a user who browses the catalogue every day has it after a long
// while, made in a file for the benchmarks that start the program or fill its
// lists with one: 10 000 films, all seen, every fifth on the watchlist, every
// twentieth with a saved torrent, 1 000 searches in the history, and the two
// home lists as last loaded (when given).
//
// The films given (the rows a benchmark's site will show) come first, so that
// they are among the seen ones; made-up films fill up to kFullLibraryFilms.
// Written through the library itself, as the program keeps it.
#pragma once

#include "catalogue/pages/FilmRow.h"
#include "library/FilmId.h"
#include "library/Library.h"

#include <QString>

#include <string>
#include <unordered_set>
#include <vector>

namespace bench {

constexpr int kFullLibraryFilms = 10000;
constexpr int kFullLibrarySearches = 1000;

// A made-up film no site shows: ids from 900 000 000 up.
inline FilmRow MadeUpFilm(int number)
{
    const std::string id = std::to_string(900000000 + number);
    return {"Film number " + std::to_string(number) + " \xb3\xa4\xd2\xb9 (2026)", "7." + std::to_string(number % 10),
            "http://example.test/subject/" + id + ".html"};
}

// Makes `path` (which must not exist yet) as the header says, with `films`
// films: those of `known` (each once), then made-up ones. The home lists are
// stored when not empty. False when the file could not be made whole.
inline bool MakeFullLibrary(const QString& path, const std::vector<FilmRow>& known,
                            const std::vector<FilmRow>& storedHot = {}, const std::vector<FilmRow>& storedNew = {},
                            int films = kFullLibraryFilms)
{
    const auto library = Library::open(path);
    if (!library->available())
        return false;
    std::unordered_set<Text> ids;
    int made = 0;
    for (size_t i = 0; static_cast<int>(ids.size()) < films; ++i) {
        const FilmRow row = i < known.size() ? known[i] : MadeUpFilm(++made);
        const LibraryFilm film{FilmIdOfUrl(row.url), row.title, row.rating, row.url};
        if (!IsFilmId(film.id) || !ids.insert(film.id).second)
            continue;
        library->markSeen(film);
        if (ids.size() % 5 == 0)
            library->addToWatchlist(film);
        if (ids.size() % 20 == 0)
            library->recordDownload({film.id, film.title, DownloadKind::Torrent, "1080p BluRay", "uhash" + film.id,
                                     "/home/u/Desktop/" + film.id + ".torrent"});
    }
    for (int i = 0; i < kFullLibrarySearches; ++i)
        library->addSearch("search text " + std::to_string(i));
    if (!storedHot.empty())
        library->storeHomeList(HomeList::HotDownloads, storedHot);
    if (!storedNew.empty())
        library->storeHomeList(HomeList::NewRecommendations, storedNew);
    return library->available() && !library->takeNotice();
}

}  // namespace bench
