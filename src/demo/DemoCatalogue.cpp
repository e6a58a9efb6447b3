/*
 * Loads the demo films and torrents from tab-separated data lines once into function-local
 * statics, and finds entries by linear search.
 */
#include "demo/DemoCatalogue.h"

#include "demo/DemoSite.h"
#include "demo/DemoTemplates.h"

#include <algorithm>
#include <cstdlib>

using demo::DataLines;
using demo::Split;

namespace {

std::vector<DemoFilm> LoadFilms()
{
    std::vector<DemoFilm> films;
    for (const std::string& line : DataLines("films.txt")) {
        const std::vector<std::string> f = Split(line, '\t');
        // Only lines with exactly ten fields count. The file's column order differs from the
        // struct's: regions, year, tags and director are fields four to seven, and the list fields
        // are split on '|'.
        if (f.size() != 10)
            continue;
        films.push_back({f[0], f[1], f[2], f[4], f[6], Split(f[3], '|'), Split(f[5], '|'), Split(f[7], '|'),
                         Split(f[8], '|'), Split(f[9], '|')});
    }
    return films;
}

std::vector<DemoTorrentEntry> LoadTorrents()
{
    std::vector<DemoTorrentEntry> torrents;
    for (const std::string& line : DataLines("torrents.txt")) {
        const std::vector<std::string> f = Split(line, '\t');
        if (f.size() != 4)
            continue;
        // strtoll reads the leading decimal digits; a size field without any gives 0.
        torrents.push_back({f[0], f[1], f[2], std::strtoll(f[3].c_str(), nullptr, 10)});
    }
    return torrents;
}

}  // namespace

const std::vector<DemoFilm>& DemoFilms()
{
    // Initialised on the first call and never changed afterwards, so pointers returned by the Find
    // functions stay valid.
    static const std::vector<DemoFilm> films = LoadFilms();
    return films;
}

const std::vector<DemoTorrentEntry>& DemoTorrents()
{
    static const std::vector<DemoTorrentEntry> torrents = LoadTorrents();
    return torrents;
}

const DemoFilm* FindDemoFilm(const std::string& id)
{
    const auto& films = DemoFilms();
    // With duplicate ids, the film from the earliest line wins.
    const auto it = std::find_if(films.begin(), films.end(), [&](const DemoFilm& f) { return f.id == id; });
    return it == films.end() ? nullptr : &*it;
}

const DemoTorrentEntry* FindDemoTorrent(const std::string& filmId, const std::string& uhash)
{
    const auto& torrents = DemoTorrents();
    const auto it = std::find_if(torrents.begin(), torrents.end(),
                                 [&](const DemoTorrentEntry& t) { return t.filmId == filmId && t.uhash == uhash; });
    return it == torrents.end() ? nullptr : &*it;
}
