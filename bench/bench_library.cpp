// The user's library at start-up and in the lists, without windows: what the
// program has to do with a library of 10 000 films (all seen, 2 000 on the
// watchlist, 500 downloads) and 1 000 searches before its lists can show, and
// what marking the rows of a 5 000-film list as seen costs.
//
//   BM_OpenLibrary/0      opening a new, empty library (the floor)
//   BM_OpenLibrary/1      opening the full one: the version check, the quick
//                         check, and reading the seen films, the search
//                         history, the downloaded torrents and both stored
//                         home lists, as start-up needs them
//   BM_StoredHomeLists    reading the two stored home lists alone (60 + 5 000
//                         rows), what shows at once when the window appears
//   BM_MarkSeen/5000      looking up each row of a 5 000-film list among the
//                         seen films, the cost a list pays on top of filling
//   BM_StoreHomeList      keeping a 5 000-film list with its new marks
#include "FullLibrary.h"
#include "library/FilmId.h"
#include "library/Library.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

FilmRow Film(int id)
{
    return {"Film number " + std::to_string(id) + " \xb3\xa4\xd2\xb9 (2026)", "7." + std::to_string(id % 10),
            "http://example.test/subject/" + std::to_string(id) + ".html"};
}

std::vector<FilmRow> Films(int first, int count)
{
    std::vector<FilmRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Film(first + i));
    return rows;
}

// A full library, made once per run (FullLibrary.h): films 1 to 10 000, the
// first 5 060 on the stored home lists.
class FullLibrary {
public:
    FullLibrary() { bench::MakeFullLibrary(path(), Films(1, 10000), Films(1, 60), Films(61, 5000)); }
    QString path() const { return dir_.filePath(QStringLiteral("library.sqlite")); }

private:
    QTemporaryDir dir_;
};

FullLibrary& Full()
{
    static FullLibrary library;
    return library;
}

void BM_OpenLibrary(benchmark::State& state)
{
    const bool full = state.range(0) != 0;
    const QString path = full ? Full().path() : QString();
    for (auto _ : state) {
        QTemporaryDir empty;
        const auto library = Library::open(full ? path : empty.filePath(QStringLiteral("library.sqlite")));
        benchmark::DoNotOptimize(library->seenIds().size());
        benchmark::DoNotOptimize(library->searches().size());
        benchmark::DoNotOptimize(library->downloadedTorrents().size());
        benchmark::DoNotOptimize(library->homeList(HomeList::HotDownloads).rows.size());
        benchmark::DoNotOptimize(library->homeList(HomeList::NewRecommendations).rows.size());
    }
}
BENCHMARK(BM_OpenLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StoredHomeLists(benchmark::State& state)
{
    const auto library = Library::open(Full().path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(library->homeList(HomeList::HotDownloads).rows.size());
        benchmark::DoNotOptimize(library->homeList(HomeList::NewRecommendations).rows.size());
    }
}
BENCHMARK(BM_StoredHomeLists)->Unit(benchmark::kMillisecond);

void BM_MarkSeen(benchmark::State& state)
{
    const auto library = Library::open(Full().path());
    const std::unordered_set<Text> seen = library->seenIds();
    const std::vector<FilmRow> rows = Films(5001, static_cast<int>(state.range(0)));
    std::vector<bool> marks(rows.size());
    for (auto _ : state) {
        for (size_t i = 0; i < rows.size(); ++i)
            marks[i] = seen.count(FilmIdOfUrl(rows[i].url)) != 0;
        benchmark::DoNotOptimize(marks);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MarkSeen)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_StoreHomeList(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto library = Library::open(dir.filePath(QStringLiteral("library.sqlite")));
    int round = 0;
    for (auto _ : state)
        library->storeHomeList(HomeList::NewRecommendations, Films(1 + (round++ % 2) * 100, 5000));
}
BENCHMARK(BM_StoreHomeList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
