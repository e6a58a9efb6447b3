// The user's library (Library.h) on the window side, owned by the application
// object.
//
// Opening the file — its check, its migrations, perhaps moving a damaged file
// aside — runs on a worker, so start-up never waits on the disk; until it is
// open the program works as it does without a library. The window thread
// never calls into SQLite either: what the windows draw from the library (the
// seen films, the watchlist's films, the torrents saved) is read once on the worker that opened it and kept here, each
// change updates that at once and is written on a worker (a writer may wait
// seconds for another program's transaction). What the library has to tell
// (a file moved aside, one that cannot be opened or written) is shown once,
// in the program's notice.
//
// Window thread only.
#pragma once

#include "library/Library.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>

class WorkerPool;

class WindowLibrary : public QObject {
    Q_OBJECT
public:
    explicit WindowLibrary(WorkerPool& workers);
    ~WindowLibrary() override;

    // Opens `file` on a worker (an empty name: no library, said once);
    // opened() follows on the window thread. Opening again drops the library
    // in use and what an earlier opening still has to say.
    void open(const QString& file);
    // The home lists as last kept (0 hot, 1 new), read when the library
    // opened; empty (loadedAt 0) when none was kept.
    const StoredHomeList& storedHomeList(int list) const { return stored_[list == 0 ? 0 : 1]; }
    // A home list was kept anew: it is what a main window made later shows.
    void setStoredHomeList(int list, StoredHomeList stored) { stored_[list == 0 ? 0 : 1] = std::move(stored); }

    // Goes on without a library, saying nothing (tests; a program that was
    // told to keep nothing).
    void openNone();
    // True once opened (even when the file could not be used).
    bool isOpen() const { return library_ != nullptr; }
    // True when a library was opened and keeps what it is given.
    bool keeps() const { return library_ && available_; }

    bool seen(const Text& filmId) const { return seen_.count(filmId) > 0; }
    // Marks the film seen now and keeps it (on a worker); seenChanged follows
    // when it was not seen before. Films without an id are not kept.
    void markSeen(const LibraryFilm& film);

    // The watchlist: whether a film is on it (as the window thread knows
    // it), adding and removing (kept on a worker; watchlistChanged follows
    // once kept), and its entries, newest first, handed to `done` on the
    // window thread.
    bool inWatchlist(const Text& filmId) const { return watched_.count(filmId) > 0; }
    void addToWatchlist(const LibraryFilm& film);
    void removeFromWatchlist(const Text& filmId);
    void readWatchlist(std::function<void(const std::vector<WatchlistEntry>&)> done);

    // The search history, newest first: a search made is kept (on a worker;
    // searchesChanged follows once kept), read (handed to `done` on the
    // window thread) and cleared.
    void addSearch(const Text& text);
    void readSearches(std::function<void(const std::vector<Text>&)> done);
    void clearSearches();

    // Saved files: a record kept (on a worker; downloadsChanged follows once
    // kept), and whether a torrent (by its uhash) was saved before.
    void recordDownload(const DownloadRecord& record);
    bool torrentDownloaded(const Text& uhash) const { return downloaded_.count(uhash) > 0; }
    // The records, newest first, handed to `done` on the window thread.
    void readDownloads(std::function<void(const std::vector<DownloadRecord>&)> done);

    // Runs `work` with the library on a worker, after the work given before,
    // then `done` (when given) on
    // the window thread, unless the library was opened anew meanwhile.
    // Nothing runs before the library is open.
    void onWorker(std::function<void(Library&)> work, std::function<void()> done = {});

signals:
    void opened();
    void seenChanged(const Text& filmId);
    void watchlistChanged();
    void searchesChanged();
    void downloadsChanged();

private:
    void tell(const LibraryNotice& notice);
    struct Jobs;

    WorkerPool& workers_;
    std::shared_ptr<Library> library_;
    bool available_ = false;
    std::unordered_set<Text> seen_;
    std::unordered_set<Text> watched_;
    std::unordered_set<Text> downloaded_;  // the uhashes of the torrents saved
    StoredHomeList stored_[2];
    std::shared_ptr<Jobs> jobs_;
    int generation_ = 0;  // an opening's results are dropped when another followed
};
