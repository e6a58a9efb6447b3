/*
 * Keeps the user's Library for the window thread, with in-memory copies of the seen films, the
 * watchlist ids, the saved torrents and the two home lists, so that drawing never touches the
 * file. open loads these copies on a worker and queues them back. Every later read or write goes
 * through onWorker, which runs the jobs one at a time in the order given on a worker and hands the
 * result, and any notices the library raised, back to the window thread. generation_ is bumped by
 * each opening, and results carrying an older number are dropped.
 */
#include "app/startup/WindowLibrary.h"

#include "app/runs/Workers.h"
#include "app/windows/NoticeWindow.h"

#include <QDir>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// CannotOpen and NewerVersion both fall through to the cannot-open notice.
int NoticeKindOf(const LibraryNotice& notice)
{
    switch (notice.kind) {
    case LibraryNotice::Kind::MovedAside: return kNoticeLibraryMovedAside;
    case LibraryNotice::Kind::CannotWrite: return kNoticeLibraryCannotWrite;
    case LibraryNotice::Kind::CannotOpen:
    case LibraryNotice::Kind::NewerVersion: break;
    }
    return kNoticeLibraryCannotOpen;
}

// The grey line under the notice: which file, and why.
QString NoticeReason(const LibraryNotice& notice)
{
    const QString file = QDir::toNativeSeparators(notice.file);
    switch (notice.kind) {
    case LibraryNotice::Kind::MovedAside:
        // A foreign file gets the not-a-library wording with the file (%1) and where it went (%2);
        // a damaged one also names the reason (%3).
        return (notice.foreign ? QStringLiteral("%1 不是影片资料库，已移到 %2")
                               : QStringLiteral("%1 已损坏（%3），已移到 %2"))
            .arg(file, QDir::toNativeSeparators(notice.movedTo), notice.reason);
    case LibraryNotice::Kind::NewerVersion: return QStringLiteral("%1 来自更新版本的程序，未改动").arg(file);
    case LibraryNotice::Kind::CannotOpen:
    case LibraryNotice::Kind::CannotWrite: break;
    }
    // With no file name only the reason is shown; otherwise it reads "file：reason".
    return file.isEmpty() ? notice.reason : QStringLiteral("%1：%2").arg(file, notice.reason);
}

std::vector<LibraryNotice> TakeNotices(Library& library)
{
    std::vector<LibraryNotice> notices;
    // Drains the library's notices until takeNotice returns none, so each is reported once.
    while (std::optional<LibraryNotice> notice = library.takeNotice())
        notices.push_back(std::move(*notice));
    return notices;
}

}  // namespace

// Held through a shared_ptr because the draining worker's task keeps its own copy. While
// `draining` is true, a worker's loop is running, and there is at most one such loop.
struct WindowLibrary::Jobs {
    std::mutex lock;
    std::deque<std::function<void()>> pending;  // guarded by lock
    bool draining = false;                      // guarded by lock: a worker takes the pending jobs
};

WindowLibrary::WindowLibrary(WorkerPool& workers) : workers_(workers), jobs_(std::make_shared<Jobs>()) {}

WindowLibrary::~WindowLibrary() = default;

void WindowLibrary::open(const QString& file)
{
    // Bumping first makes the results of any earlier opening, and of jobs queued against it, fail
    // their generation check.
    const int generation = ++generation_;
    // With library_ null, onWorker and the watchlist and download calls do nothing until the
    // queued result arrives.
    library_.reset();
    available_ = false;
    seen_.clear();
    watched_.clear();
    downloaded_.clear();
    stored_[0] = stored_[1] = StoredHomeList();
    workers_.start([this, generation, file] {
        std::shared_ptr<Library> library = Library::open(file);
        // The copies are made on the worker into shared_ptrs, so the queued task carries them to
        // the window thread without touching the library again.
        auto seen = std::make_shared<std::unordered_set<Text>>(library->seenIds());
        auto watched = std::make_shared<std::unordered_set<Text>>(library->watchlistIds());
        auto downloaded = std::make_shared<std::unordered_set<Text>>(library->downloadedTorrents());
        auto stored = std::make_shared<std::array<StoredHomeList, 2>>();
        (*stored)[0] = library->homeList(HomeList::HotDownloads);
        (*stored)[1] = library->homeList(HomeList::NewRecommendations);
        const bool available = library->available();
        std::vector<LibraryNotice> notices = TakeNotices(*library);
        // Queued to this object: dropped unrun once it is gone.
        QMetaObject::invokeMethod(
            this,
            [this, generation, library, seen, watched, downloaded, stored, available, notices] {
                if (generation != generation_)
                    return;
                library_ = library;
                available_ = available;
                // Films marked seen before the library was open stay seen.
                seen->merge(seen_);
                seen_ = std::move(*seen);
                watched_ = std::move(*watched);
                downloaded_ = std::move(*downloaded);
                stored_[0] = std::move((*stored)[0]);
                stored_[1] = std::move((*stored)[1]);
                // Receivers see the new state before the notices are shown.
                emit opened();
                for (const LibraryNotice& notice : notices)
                    tell(notice);
            },
            Qt::QueuedConnection);
    });
}

void WindowLibrary::openNone()
{
    // Invalidates a pending open's result, so it cannot replace the empty state set here.
    ++generation_;
    library_ = Library::none();
    available_ = false;
    seen_.clear();
    watched_.clear();
    downloaded_.clear();
    stored_[0] = stored_[1] = StoredHomeList();
    // Unlike open, this emits opened() synchronously, before the call returns.
    emit opened();
}

void WindowLibrary::markSeen(const LibraryFilm& film)
{
    if (film.id.empty())
        return;
    // The insert's second member is false for a duplicate; the worker write is queued either way,
    // but the signal is emitted only for a film that was not seen before.
    const bool fresh = seen_.insert(film.id).second;
    onWorker([film](Library& library) { library.markSeen(film); });
    if (fresh)
        emit seenChanged(film.id);
}

void WindowLibrary::addToWatchlist(const LibraryFilm& film)
{
    // Without a library the call is ignored entirely, and the in-memory set is left unchanged,
    // unlike markSeen.
    if (film.id.empty() || !library_)
        return;
    watched_.insert(film.id);
    onWorker([film](Library& library) { library.addToWatchlist(film); }, [this] { emit watchlistChanged(); });
}

void WindowLibrary::removeFromWatchlist(const Text& filmId)
{
    if (!library_)
        return;
    watched_.erase(filmId);
    onWorker([filmId](Library& library) { library.removeFromWatchlist(filmId); }, [this] { emit watchlistChanged(); });
}

void WindowLibrary::readWatchlist(std::function<void(const std::vector<WatchlistEntry>&)> done)
{
    // The shared_ptr carries the result from the worker job to `done`, because the two lambdas are
    // separate std::function objects.
    auto entries = std::make_shared<std::vector<WatchlistEntry>>();
    onWorker([entries](Library& library) { *entries = library.watchlist(); },
             [entries, done = std::move(done)] { done(*entries); });
}

void WindowLibrary::addSearch(const Text& text)
{
    onWorker([text](Library& library) { library.addSearch(text); }, [this] { emit searchesChanged(); });
}

void WindowLibrary::readSearches(std::function<void(const std::vector<Text>&)> done)
{
    auto searches = std::make_shared<std::vector<Text>>();
    onWorker([searches](Library& library) { *searches = library.searches(); },
             [searches, done = std::move(done)] { done(*searches); });
}

void WindowLibrary::clearSearches()
{
    onWorker([](Library& library) { library.clearSearches(); }, [this] { emit searchesChanged(); });
}

void WindowLibrary::recordDownload(const DownloadRecord& record)
{
    if (!library_)
        return;
    // Only torrents that have an item id go into the in-memory set that torrentDownloaded checks.
    if (record.kind == DownloadKind::Torrent && !record.itemId.empty())
        downloaded_.insert(record.itemId);
    onWorker([record](Library& library) { library.recordDownload(record); }, [this] { emit downloadsChanged(); });
}

void WindowLibrary::readDownloads(std::function<void(const std::vector<DownloadRecord>&)> done)
{
    auto records = std::make_shared<std::vector<DownloadRecord>>();
    onWorker([records](Library& library) { *records = library.downloads(); },
             [records, done = std::move(done)] { done(*records); });
}

void WindowLibrary::onWorker(std::function<void(Library&)> work, std::function<void()> done)
{
    if (!library_)
        return;
    // The generation is taken now, and library_ is captured by shared_ptr, so a reopening neither
    // destroys the library during the job nor lets its `done` run afterwards.
    const int generation = generation_;
    auto job = [this, generation, library = library_, work = std::move(work), done = std::move(done)] {
        work(*library);
        std::vector<LibraryNotice> notices = TakeNotices(*library);
        // Nothing is queued back when there is nothing to show and no `done` to call.
        if (notices.empty() && !done)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, notices, done] {
                if (generation != generation_)
                    return;
                for (const LibraryNotice& notice : notices)
                    tell(notice);
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    };
    // One worker at a time takes the jobs in the order given: a film added
    // and at once removed again ends up removed.
    {
        // The push and the draining check happen under the same lock as the drainer's empty check,
        // so a job is never left queued with no worker to run it.
        const std::lock_guard<std::mutex> hold(jobs_->lock);
        jobs_->pending.push_back(std::move(job));
        if (jobs_->draining)
            return;
        jobs_->draining = true;
    }
    // Captures the queue, not `this`, so the loop does not depend on this object.
    workers_.start([jobs = jobs_] {
        for (;;) {
            std::function<void()> next;
            {
                const std::lock_guard<std::mutex> hold(jobs->lock);
                if (jobs->pending.empty()) {
                    // draining is cleared only when the queue is found empty under the lock; the
                    // next onWorker then starts a fresh drainer.
                    jobs->draining = false;
                    return;
                }
                next = std::move(jobs->pending.front());
                jobs->pending.pop_front();
            }
            // The job runs outside the lock, so the window thread can keep queuing jobs while a
            // slow write waits.
            next();
        }
    });
}

void WindowLibrary::tell(const LibraryNotice& notice)
{
    // After a failed write, keeps() reports false.
    if (notice.kind == LibraryNotice::Kind::CannotWrite)
        available_ = false;
    ShowNotice(NoticeKindOf(notice), false, NoticeReason(notice));
}
