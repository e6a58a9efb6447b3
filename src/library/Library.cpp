/*
 * Keeps the program's library in an SQLite file: the watchlist, seen films, search history,
 * download records and stored home lists, plus a films table holding each film's title, rating and
 * address. Every public call goes through change or read, which hold the State mutex and do
 * nothing when no database is open. change wraps its body in an immediate transaction and records
 * the first failure as a notice. Text is converted on the way in and out: Stored turns GBK into
 * bounded UTF-8 for writing, and Read turns it back. takeNotice hands out opening and write
 * problems for the user, each once.
 */
#include "library/Library.h"

#include "library/FilmId.h"
#include "library/LibraryFile.h"
#include "text/Encodings.h"
#include "text/Text.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <mutex>

// Every call shares this state under the mutex. db is null when the file could not be opened and
// for Library::none; reads then give empty results and changes give false.
struct Library::State {
    std::mutex mutex;
    QString path;
    std::unique_ptr<SqliteDatabase> db;
    // movedAside and problem come from opening; problem is also set by the first failed write.
    std::optional<LibraryNotice> movedAside;
    std::optional<LibraryNotice> problem;
    bool problemTold = false;  // a failure to open or to write is told once a run
};

namespace {

std::int64_t Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A GBK text as stored: UTF-8, cut at a character's end to the size bound
// (a site's title may be of any size).
std::string Stored(const Text& text)
{
    // The input is cut to four times the bound before conversion, which limits the work on very
    // long text. The UTF-8 is then cut at the bound, stepping back over continuation bytes
    // (10xxxxxx) so no character is split. A three-byte character straddling the bound is dropped
    // whole.
    std::string utf8 = GbkToUtf8(text.size() > 4 * kMostStoredBytes ? text.substr(0, 4 * kMostStoredBytes) : text);
    if (utf8.size() > kMostStoredBytes) {
        size_t end = kMostStoredBytes;
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.resize(end);
    }
    return utf8;
}

Text Read(const std::string& utf8)
{
    // Ids, ratings and links are mostly ASCII, the same bytes in both: no
    // conversion for them (a NUL goes the long way, as the conversion has it).
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; }))
        return utf8;
    // Text with any byte of 0x80 or above, or with a NUL, is converted back to GBK; "23051" and
    // "8.5" take the branch above unchanged.
    return Utf8ToGbk(utf8);
}

const char* KindName(DownloadKind kind)
{
    return kind == DownloadKind::Torrent ? "torrent" : "subtitle";
}

// Records what the library knows of a film; part of the caller's transaction.
int RememberFilm(SqliteDatabase& db, const LibraryFilm& film)
{
    // An empty incoming field keeps the stored one, so a call that knows only the id does not wipe
    // a title saved earlier. A non-empty field replaces it.
    SqliteStatement statement(db, "INSERT INTO films(id, title, rating, url) VALUES(?1, ?2, ?3, ?4)"
                                  " ON CONFLICT(id) DO UPDATE SET"
                                  " title = CASE WHEN excluded.title = '' THEN title ELSE excluded.title END,"
                                  " rating = CASE WHEN excluded.rating = '' THEN rating ELSE excluded.rating END,"
                                  " url = CASE WHEN excluded.url = '' THEN url ELSE excluded.url END");
    return statement.text(1, Stored(film.id))
        .text(2, Stored(film.title))
        .text(3, Stored(film.rating))
        .text(4, Stored(film.url))
        .run();
}

}  // namespace

Library::Library(std::unique_ptr<State> state) : state_(std::move(state)) {}

Library::~Library() = default;

std::unique_ptr<Library> Library::open(const QString& path)
{
    auto state = std::make_unique<State>();
    state->path = path;
    // Opening never fails here: a file that cannot be used leaves db null with its reason in
    // problem, and the Library is still made.
    LibraryOpening opening = OpenLibraryFile(path);
    state->db = std::move(opening.db);
    state->movedAside = opening.movedAside;
    state->problem = opening.problem;
    return std::unique_ptr<Library>(new Library(std::move(state)));
}

std::unique_ptr<Library> Library::none()
{
    auto state = std::make_unique<State>();
    // With no database and problemTold already set, takeNotice gives nothing and every change
    // returns false.
    state->problemTold = true;
    return std::unique_ptr<Library>(new Library(std::move(state)));
}

QString Library::path() const
{
    return state_->path;
}

bool Library::available() const
{
    std::lock_guard lock(state_->mutex);
    return state_->db != nullptr;
}

std::optional<LibraryNotice> Library::takeNotice()
{
    std::lock_guard lock(state_->mutex);
    // The moved-aside notice goes first and is cleared. A problem notice comes on a later call; it
    // is kept but marked as told, so it is given once.
    if (state_->movedAside) {
        std::optional<LibraryNotice> notice = state_->movedAside;
        state_->movedAside.reset();
        return notice;
    }
    if (state_->problem && !state_->problemTold) {
        state_->problemTold = true;
        return state_->problem;
    }
    return std::nullopt;
}

namespace {

// Runs `change` as one transaction that takes the write lock at its start (so
// a busy file is waited for, never half-written). On failure rolls back and
// returns SQLite's words.
bool Transaction(SqliteDatabase& db, const std::function<int(SqliteDatabase&)>& change, QString& reason)
{
    // BEGIN IMMEDIATE takes the write lock before the body reads anything, so reads inside the
    // body see the state the write replaces.
    int code = db.exec("BEGIN IMMEDIATE");
    if (code == SQLITE_OK)
        code = change(db);
    // SQLITE_OK and SQLITE_DONE from the body both count as success. Any other code skips COMMIT
    // and leads to a rollback, with the database's message as the reason.
    if (code == SQLITE_OK || code == SQLITE_DONE)
        code = db.exec("COMMIT");
    if (code == SQLITE_OK || code == SQLITE_DONE)
        return true;
    reason = QString::fromStdString(db.message());
    db.exec("ROLLBACK");
    return false;
}

bool Failed(int code)
{
    // SQLITE_ROW also counts as success, for bodies that end on a step that returned a row.
    return code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW;
}

}  // namespace

bool Library::change(const std::function<int(SqliteDatabase&)>& body)
{
    std::lock_guard lock(state_->mutex);
    if (!state_->db)
        return false;
    QString reason;
    if (Transaction(*state_->db, body, reason))
        return true;
    // Only the first failure is recorded; later failures leave it in place.
    if (!state_->problem) {
        LibraryNotice notice;
        notice.kind = LibraryNotice::Kind::CannotWrite;
        notice.file = state_->path;
        notice.reason = reason;
        state_->problem = notice;
    }
    return false;
}

void Library::read(const std::function<void(SqliteDatabase&)>& body)
{
    std::lock_guard lock(state_->mutex);
    if (state_->db)
        body(*state_->db);
}

// Watchlist ----------------------------------------------------------------

bool Library::addToWatchlist(const LibraryFilm& film)
{
    // Ids that are not 1 to 20 digits are refused before the file is touched.
    if (!IsFilmId(film.id))
        return false;
    bool added = false;
    const bool kept = change([&](SqliteDatabase& db) {
        const int code = RememberFilm(db, film);
        if (Failed(code))
            return code;
        SqliteStatement insert(db, "INSERT OR IGNORE INTO watchlist(film_id, added_at) VALUES(?1, ?2)");
        const int inserted = insert.text(1, Stored(film.id)).number(2, Now()).run();
        // After INSERT OR IGNORE, sqlite3_changes is 0 when the film was already listed. A repeat
        // add therefore returns false, though the film record is still refreshed.
        added = sqlite3_changes(db.handle()) > 0;
        return inserted;
    });
    // Returns true only when the transaction committed and a new row went in.
    return kept && added;
}

bool Library::removeFromWatchlist(const Text& filmId)
{
    bool removed = false;
    const bool kept = change([&](SqliteDatabase& db) {
        SqliteStatement remove(db, "DELETE FROM watchlist WHERE film_id = ?1");
        const int code = remove.text(1, Stored(filmId)).run();
        // Removing a film that is not on the list still commits, but returns false.
        removed = sqlite3_changes(db.handle()) > 0;
        return code;
    });
    return kept && removed;
}

std::vector<WatchlistEntry> Library::watchlist()
{
    std::vector<WatchlistEntry> entries;
    read([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT w.film_id, f.title, f.rating, f.url, w.added_at FROM watchlist w"
                                   " LEFT JOIN films f ON f.id = w.film_id ORDER BY w.added_at DESC, w.rowid DESC");
        while (select.step() == SQLITE_ROW)
            entries.push_back({{Read(select.columnText(0)), Read(select.columnText(1)), Read(select.columnText(2)),
                                Read(select.columnText(3))},
                               select.columnNumber(4)});
    });
    return entries;
}

bool Library::inWatchlist(const Text& filmId)
{
    bool found = false;
    read([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT 1 FROM watchlist WHERE film_id = ?1");
        // The id goes through Stored, as it did on writing, so the bytes compared are the bytes
        // saved.
        found = select.text(1, Stored(filmId)).step() == SQLITE_ROW;
    });
    return found;
}

std::unordered_set<Text> Library::watchlistIds()
{
    return textSet("SELECT film_id FROM watchlist");
}

std::optional<LibraryFilm> Library::knownFilm(const Text& filmId)
{
    std::optional<LibraryFilm> film;
    read([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT id, title, rating, url FROM films WHERE id = ?1");
        if (select.text(1, Stored(filmId)).step() == SQLITE_ROW)
            film = LibraryFilm{Read(select.columnText(0)), Read(select.columnText(1)), Read(select.columnText(2)),
                               Read(select.columnText(3))};
    });
    return film;
}

// Seen -----------------------------------------------------------------------

void Library::markSeen(const LibraryFilm& film)
{
    if (!IsFilmId(film.id))
        return;
    change([&](SqliteDatabase& db) {
        const int code = RememberFilm(db, film);
        if (Failed(code))
            return code;
        SqliteStatement insert(db, "INSERT INTO seen(film_id, seen_at) VALUES(?1, ?2)"
                                   " ON CONFLICT(film_id) DO UPDATE SET seen_at = excluded.seen_at");
        return insert.text(1, Stored(film.id)).number(2, Now()).run();
    });
}

std::unordered_set<Text> Library::seenIds()
{
    return textSet("SELECT film_id FROM seen");
}

// Search history ---------------------------------------------------------------

void Library::addSearch(const Text& text)
{
    const Text trimmed = TextTrim(text);
    if (trimmed.empty())
        return;
    change([&](SqliteDatabase& db) {
        // Replacing gives the row a new, highest row id: it moves to the front.
        SqliteStatement insert(db, "INSERT OR REPLACE INTO searches(text, searched_at) VALUES(?1, ?2)");
        return insert.text(1, Stored(trimmed)).number(2, Now()).run();
    });
}

std::vector<Text> Library::searches(size_t most)
{
    std::vector<Text> texts;
    read([&](SqliteDatabase& db) {
        // ORDER BY id DESC puts the newest first, since replacing a search gives it a new id.
        SqliteStatement select(db, "SELECT text FROM searches ORDER BY id DESC LIMIT ?1");
        // most is clamped to INT32_MAX before being bound as a 64-bit number, so a huge size_t
        // such as SIZE_MAX never wraps into a negative limit.
        select.number(1, static_cast<std::int64_t>(std::min<size_t>(most, INT32_MAX)));
        while (select.step() == SQLITE_ROW)
            texts.push_back(Read(select.columnText(0)));
    });
    return texts;
}

void Library::clearSearches()
{
    change([](SqliteDatabase& db) { return db.exec("DELETE FROM searches"); });
}

// Downloads ------------------------------------------------------------------

void Library::recordDownload(const DownloadRecord& record)
{
    change([&](SqliteDatabase& db) {
        SqliteStatement insert(db, "INSERT INTO downloads(film_id, film_title, kind, item_title, item_id, path,"
                                   " saved_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        // The path is bound as raw bytes rather than through Stored, so it is saved and read back
        // unconverted and uncut.
        return insert.text(1, Stored(record.filmId))
            .text(2, Stored(record.filmTitle))
            .text(3, KindName(record.kind))
            .text(4, Stored(record.itemTitle))
            .text(5, Stored(record.itemId))
            .bytes(6, record.path)
            .number(7, Now())
            .run();
    });
}

std::vector<DownloadRecord> Library::downloads()
{
    std::vector<DownloadRecord> records;
    read([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT film_id, film_title, kind, item_title, item_id, path, saved_at"
                                   " FROM downloads ORDER BY id DESC");
        while (select.step() == SQLITE_ROW) {
            DownloadRecord record;
            record.filmId = Read(select.columnText(0));
            record.filmTitle = Read(select.columnText(1));
            // Any kind other than "subtitle" reads back as a torrent.
            record.kind = select.columnText(2) == "subtitle" ? DownloadKind::Subtitle : DownloadKind::Torrent;
            record.itemTitle = Read(select.columnText(3));
            record.itemId = Read(select.columnText(4));
            record.path = select.columnText(5);
            record.savedAt = select.columnNumber(6);
            records.push_back(std::move(record));
        }
    });
    return records;
}

std::unordered_set<Text> Library::downloadedTorrents()
{
    return textSet("SELECT DISTINCT item_id FROM downloads WHERE kind = 'torrent'");
}

std::unordered_set<Text> Library::textSet(const char* sql)
{
    std::unordered_set<Text> texts;
    // Goes through read, so an absent database gives an empty set; each value passes through Read.
    read([&](SqliteDatabase& db) {
        SqliteStatement select(db, sql);
        while (select.step() == SQLITE_ROW)
            texts.insert(Read(select.columnText(0)));
    });
    return texts;
}

// Home lists -----------------------------------------------------------------

std::vector<bool> Library::storeHomeList(HomeList list, const std::vector<FilmRow>& rows)
{
    const auto number = static_cast<std::int64_t>(list);
    std::vector<bool> marks(rows.size(), false);
    change([&](SqliteDatabase& db) {
        // Every run of the body starts with all marks false, so the marks reflect only this
        // transaction.
        std::fill(marks.begin(), marks.end(), false);
        // The films of the list before, read inside the transaction that
        // replaces it: another program storing the list at once cannot slip
        // between the two.
        int code = SQLITE_OK;
        // before tells whether the list was ever stored; without it, the first store would mark
        // every row new.
        const bool before = [&] {
            SqliteStatement select(db, "SELECT 1 FROM home_lists WHERE list = ?1");
            return select.number(1, number).step() == SQLITE_ROW;
        }();
        std::unordered_set<std::string> previous;
        {
            SqliteStatement select(db, "SELECT film_id FROM home_rows WHERE list = ?1");
            select.number(1, number);
            while ((code = select.step()) == SQLITE_ROW)
                previous.insert(select.columnText(0));
            if (Failed(code))
                return code;
        }
        SqliteStatement clear(db, "DELETE FROM home_rows WHERE list = ?1");
        if (Failed(code = clear.number(1, number).run()))
            return code;
        SqliteStatement insert(db, "INSERT INTO home_rows(list, position, film_id, title, rating, url, is_new)"
                                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string id = Stored(FilmIdOfUrl(rows[i].url));
            // A row is new only when a list existed before, its address yields an id, and that id
            // was not among the old rows. With old ids {1, 2}, new rows 2 and 3 give false, true.
            marks[i] = before && !id.empty() && previous.count(id) == 0;
            // reset lets the one prepared statement run again for the next row.
            insert.reset();
            code = insert.number(1, number)
                       .number(2, static_cast<std::int64_t>(i))
                       .text(3, id)
                       .text(4, Stored(rows[i].title))
                       .text(5, Stored(rows[i].rating))
                       .text(6, Stored(rows[i].url))
                       .number(7, marks[i] ? 1 : 0)
                       .run();
            if (Failed(code))
                return code;
        }
        // loaded_at is written last, inside the same transaction, so a stored time always goes
        // with a complete list.
        SqliteStatement loaded(db, "INSERT OR REPLACE INTO home_lists(list, loaded_at) VALUES(?1, ?2)");
        return loaded.number(1, number).number(2, Now()).run();
    });
    // The marks are returned whether or not the change committed.
    return marks;
}

StoredHomeList Library::homeList(HomeList list)
{
    StoredHomeList stored;
    read([&](SqliteDatabase& db) {
        // One read transaction: the list and its time from the same moment.
        db.exec("BEGIN");
        SqliteStatement loaded(db, "SELECT loaded_at FROM home_lists WHERE list = ?1");
        if (loaded.number(1, static_cast<std::int64_t>(list)).step() == SQLITE_ROW)
            stored.loadedAt = loaded.columnNumber(0);
        SqliteStatement select(db,
                               "SELECT title, rating, url, is_new FROM home_rows WHERE list = ?1 ORDER BY position");
        select.number(1, static_cast<std::int64_t>(list));
        while (select.step() == SQLITE_ROW) {
            // isNew runs parallel to rows, one flag per row in position order.
            stored.rows.push_back({Read(select.columnText(0)), Read(select.columnText(1)), Read(select.columnText(2))});
            stored.isNew.push_back(select.columnNumber(3) != 0);
        }
        db.exec("COMMIT");
    });
    return stored;
}
