// The user's library: one SQLite file (WAL) that remembers the watchlist, the
// films whose detail was opened (seen), the search history, the saved
// torrents and subtitle archives, and the home lists as last loaded with the
// films that were new on them.
//
// Opening never fails for the caller: a file that is not a library or is
// damaged is moved aside under a time-stamped name and a new one started; a
// file that cannot be opened or written leaves a library that keeps nothing
// (every read empty, every change a no-op), and the program goes on without
// it. What happened is told through takeNotice(), once.
//
// Every change is one transaction. Several processes may share the file: a
// writer waits for another one's transaction (up to a few seconds) instead of
// failing. Texts in and out are the program's GBK texts; they are kept as
// UTF-8, each cut to at most kMostStoredBytes. Any thread; calls are
// serialised inside.
#pragma once

#include "catalogue/HomeListLoader.h"
#include "catalogue/pages/FilmRow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class SqliteDatabase;

constexpr size_t kMostStoredBytes = 4096;

// What the library knows of a film; `id` is its catalogue id (FilmId.h).
struct LibraryFilm {
    Text id;
    Text title;
    Text rating;
    Text url;
};

struct WatchlistEntry {
    LibraryFilm film;
    std::int64_t addedAt = 0;  // seconds since 1970, UTC
};

enum class DownloadKind { Torrent, Subtitle };

struct DownloadRecord {
    Text filmId;     // may be empty (a subtitle archive found by title)
    Text filmTitle;  // the film as the user saw it
    DownloadKind kind = DownloadKind::Torrent;
    Text itemTitle;            // the torrent's or the subtitle's title
    Text itemId;               // the torrent's id on the catalogue, the subtitle's page id
    std::string path;          // the saved file, its bytes as the system names it
    std::int64_t savedAt = 0;  // set by recordDownload
};

struct StoredHomeList {
    std::vector<FilmRow> rows;
    std::vector<bool> isNew;    // per row: the film was not on the list loaded before
    std::int64_t loadedAt = 0;  // 0: never stored
};

// Something the user is told about the library, once.
struct LibraryNotice {
    enum class Kind {
        MovedAside,    // the file was not a library or was damaged: moved to `movedTo`, a new one started
        CannotOpen,    // the program runs without a library; `reason` says why
        CannotWrite,   // a change could not be kept (full disk, read-only file); `reason` says why
        NewerVersion,  // the file comes from a newer version of the program: left alone, not used
    };
    Kind kind = Kind::CannotOpen;
    QString file;          // the library file
    QString movedTo;       // MovedAside: where the old file went
    bool foreign = false;  // MovedAside: not a library at all (else damaged)
    QString reason;        // the system's or SQLite's words
};

class Library {
public:
    // Opens (making the folder and the file when missing) or starts anew as
    // the header says; an empty `path` gives a library that keeps nothing,
    // with a CannotOpen notice.
    static std::unique_ptr<Library> open(const QString& path);
    // A library that keeps nothing and says nothing.
    static std::unique_ptr<Library> none();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    QString path() const;
    // False when nothing is kept (the file could not be opened).
    bool available() const;
    // The pending notice, at most once each: a moved-aside file, and the
    // first failure to open or to write.
    std::optional<LibraryNotice> takeNotice();

    // Watchlist, newest first. Adding a film already there keeps its date
    // and refreshes what is known of it. Each returns false when nothing
    // changed (not there, or not kept).
    bool addToWatchlist(const LibraryFilm& film);
    bool removeFromWatchlist(const Text& filmId);
    std::vector<WatchlistEntry> watchlist();
    bool inWatchlist(const Text& filmId);
    // The ids alone, which is all that marking rows needs: far cheaper to
    // read than the entries with their texts.
    std::unordered_set<Text> watchlistIds();

    // What is known of a film from any list it was stored with; none when
    // the library has never seen it.
    std::optional<LibraryFilm> knownFilm(const Text& filmId);

    // Films whose detail was opened.
    void markSeen(const LibraryFilm& film);
    std::unordered_set<Text> seenIds();

    // Search history, newest first; a search made again moves to the front.
    // Blank texts are not kept.
    void addSearch(const Text& text);
    std::vector<Text> searches(size_t most = 1000);
    void clearSearches();

    // Saved files, newest first.
    void recordDownload(const DownloadRecord& record);
    std::vector<DownloadRecord> downloads();
    // The uhashes of the torrents saved at least once.
    std::unordered_set<Text> downloadedTorrents();

    // Replaces the stored rows of `list` by `rows`, loaded now; marks as new
    // each film that was not on the list stored before (none the first time
    // a list is stored). Returns the marks, one per row.
    std::vector<bool> storeHomeList(HomeList list, const std::vector<FilmRow>& rows);
    StoredHomeList homeList(HomeList list);

private:
    struct State;
    // Runs `body` as one transaction; false when nothing was kept (no file,
    // or the change failed: then remembered as the problem to tell).
    bool change(const std::function<int(SqliteDatabase&)>& body);
    void read(const std::function<void(SqliteDatabase&)>& body);
    // The first column of every row `select` gives, as texts.
    std::unordered_set<Text> textSet(const char* select);
    explicit Library(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
