// The user's library from the command line: the watchlist (listed, a film
// added or removed), the search history and the downloads; and the record of
// each file that torrent and subtitle save.
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/pages/PlainTitle.h"
#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "library/FilmId.h"
#include "text/Encodings.h"

#include <QDateTime>

#include <filesystem>

Library& CliContext::library()
{
    // Opens the library on first use only, so commands that never touch it never open the file.
    // Notices raised while opening are printed right away.
    if (!openedLibrary) {
        openedLibrary = Library::open(libraryFile);
        tellLibrary();
    }
    return *openedLibrary;
}

namespace {

QString NoticeText(const LibraryNotice& notice)
{
    switch (notice.kind) {
    case LibraryNotice::Kind::MovedAside:
        // arg with several values fills %1, %2 and %3 by number, so the reason lands at %3 even
        // though it appears before %2 in the text.
        return notice.foreign
                   ? CliText::tr("%1 is not a library of this program: it was moved to %2 and a new library started")
                         .arg(notice.file, notice.movedTo)
                   : CliText::tr("the library %1 was damaged (%3): it was moved to %2 and a new library started")
                         .arg(notice.file, notice.movedTo, notice.reason);
    case LibraryNotice::Kind::CannotOpen:
        return CliText::tr("the library %1 cannot be used (%2): nothing is kept").arg(notice.file, notice.reason);
    case LibraryNotice::Kind::CannotWrite:
        return CliText::tr("the library %1 cannot be written (%2): nothing more is kept")
            .arg(notice.file, notice.reason);
    case LibraryNotice::Kind::NewerVersion:
        return CliText::tr("the library %1 comes from a newer version of the program: it is left alone")
            .arg(notice.file);
    }
    // Reached only for a kind outside the cases above, and gives an empty message.
    return {};
}

}  // namespace

void CliContext::tellLibrary()
{
    if (!openedLibrary)
        return;
    // Prints notices, each escaped on its own line, until takeNotice has none left.
    while (const std::optional<LibraryNotice> notice = openedLibrary->takeNotice())
        error() << "velmora-cli: " << TsvEscape(NoticeText(*notice).toStdString()) << '\n';
}

void CliRecordDownload(CliContext& c, DownloadKind kind, const Text& filmId, const Text& itemId)
{
    // Output written to - or to no file leaves nothing to find later, so nothing is recorded.
    if (c.outputFile.empty() || c.outputFile == "-")
        return;
    Library& library = c.library();
    DownloadRecord record;
    record.kind = kind;
    record.filmId = filmId;
    // The film title is looked up only when there is a film id; subtitle downloads pass none and
    // keep an empty title.
    if (const auto film = filmId.empty() ? std::nullopt : library.knownFilm(filmId))
        record.filmTitle = PlainTitle(film->title);
    record.itemId = itemId;
    std::error_code error;
    // Stores the path absolute and normalized: sub/../a.rar run in /home/u becomes /home/u/a.rar.
    // If that fails, the path is kept as given.
    const std::filesystem::path absolute = std::filesystem::absolute(c.outputFile, error);
    record.path = error ? c.outputFile : absolute.lexically_normal().string();
    library.recordDownload(record);
    // Called after recording, so any notice that the recording raised is printed.
    c.tellLibrary();
}

namespace {

// The library's commands cannot work without it: the reason was told.
bool LibraryUsable(CliContext& c)
{
    // Callers return kCliFileError (4) when this is false.
    return c.library().available();
}

std::string TimeText(std::int64_t seconds)
{
    // Converts to the time's own offset so the ISO text ends with the local offset, such as
    // +08:00.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

// Shared by listing and adding, so both print the same columns; WatchlistCells must give its cells
// in this order.
const std::vector<std::string> kWatchlistColumns = {"added", "id", "title", "site_title", "rating", "url"};

// The address is made for the catalogue in use: one stored with another
// host (the demo's port of an earlier run) would lead nowhere.
std::vector<CliCell> WatchlistCells(const CliContext& c, const WatchlistEntry& entry)
{
    const LibraryFilm& film = entry.film;
    // "title" is the stored title passed through PlainTitle; "site_title" is the title as stored.
    return {CliCell::utf8Text(TimeText(entry.addedAt)), CliCell::text(film.id),
            CliCell::text(PlainTitle(film.title)),      CliCell::text(film.title),
            CliCell::numberText(film.rating),           CliCell::text(FilmDetailUrl(c.hosts.catalogue, film.id))};
}

// What a film's detail page says of it, for a film the library never saw.
class FilmTitleOfPage : public FilmDetailPort {
public:
    explicit FilmTitleOfPage(Text url) : url_(std::move(url)) {}
    Text filmUrl() override { return url_; }
    bool showFilm(const FilmDetail& film) override
    {
        title = film.facts.title;
        return true;
    }
    // The title is all that is wanted: a page that gave one ends the run
    // before its poster is asked for; an empty one goes on to say why.
    bool showTorrents(const std::vector<TorrentRow>&) override { return title.empty(); }
    bool showPoster(const Bytes&) override { return false; }
    void failed(const LoadFailure& why) override { failure = why; }

    Text title;
    LoadFailure failure;

private:
    Text url_;
};

bool IsNotFound(const LoadFailure& why)
{
    return why.kind == LoadFailure::Kind::Request && why.request.failure == FetchFailure::HttpStatus &&
           (why.request.httpStatus == 404 || why.request.httpStatus == 410);
}

// An empty watchlist still prints the header and exits with nothing found (1).
int ListWatchlist(CliContext& c)
{
    if (!LibraryUsable(c))
        return kCliFileError;
    CliTable table(c.out, c.json, kWatchlistColumns, c.progress);
    for (const WatchlistEntry& entry : c.library().watchlist())
        table.cellRow(WatchlistCells(c, entry));
    table.finish();
    return table.rows() > 0 ? kCliFound : kCliNothingFound;
}

int AddToWatchlist(CliContext& c, const Text& id)
{
    if (!LibraryUsable(c))
        return kCliFileError;
    Library& library = c.library();
    // Starts from the id and a URL for the catalogue in use. A film the library already knows
    // replaces this whole. A film already listed but unknown is passed on untitled, without
    // loading its page.
    LibraryFilm film{id, {}, {}, FilmDetailUrl(c.hosts.catalogue, id)};
    if (const auto known = library.knownFilm(id)) {
        film = *known;
    } else if (!library.inWatchlist(id)) {
        // A film never listed: its page names it. A page that cannot be read
        // does not stop the adding; the film is then listed by its id.
        c.showProgress(CliText::tr("Loading the film's page…"));
        FilmTitleOfPage port(film.url);
        FilmDetailLoader(port);
        // A page that does not exist stops the add with nothing found, and the film is not listed.
        if (IsNotFound(port.failure)) {
            c.error() << TsvEscape(CliText::tr("the site has no film %1").arg(QString::fromStdString(id)).toStdString())
                      << '\n';
            return kCliNothingFound;
        }
        if (port.failure.failed())
            c.error() << "velmora-cli: "
                      << TsvEscape(CliText::tr("the film's title could not be loaded (%1); it is listed by its id")
                                       .arg(QString::fromStdString(GbkToUtf8(DescribeLoadFailure(port.failure))))
                                       .toStdString())
                      << '\n';
        film.title = port.title;
    }
    library.addToWatchlist(film);
    c.tellLibrary();
    // If the film is missing from the list after the add, the write failed; tellLibrary has just
    // printed why, and the status is a file error (4).
    if (!library.inWatchlist(id))
        return kCliFileError;
    if (c.progress)
        c.progress->clear();
    // Prints only the added film's row, in the same columns as the list.
    CliTable table(c.out, c.json, kWatchlistColumns, c.progress);
    for (const WatchlistEntry& entry : library.watchlist())
        if (entry.film.id == id)
            table.cellRow(WatchlistCells(c, entry));
    table.finish();
    return kCliFound;
}

int RemoveFromWatchlist(CliContext& c, const Text& id)
{
    if (!LibraryUsable(c))
        return kCliFileError;
    // A successful removal prints nothing. On false, notices are printed first. If the film is
    // still listed, the removal could not be written (4); otherwise it was never on the list (1).
    if (c.library().removeFromWatchlist(id))
        return kCliFound;
    c.tellLibrary();
    if (c.library().inWatchlist(id))
        return kCliFileError;
    c.error() << TsvEscape(CliText::tr("film %1 is not on the watchlist").arg(QString::fromStdString(id)).toStdString())
              << '\n';
    return kCliNothingFound;
}

}  // namespace

int WatchlistCommand(CliContext& c, const QStringList& args)
{
    if (args.isEmpty())
        return ListWatchlist(c);
    const bool add = args.first() == QStringLiteral("add");
    const bool remove = args.first() == QStringLiteral("remove");
    // Needs exactly two words: add or remove, then an id that IsFilmId accepts. Anything else,
    // including add with no id, is a usage error.
    if ((!add && !remove) || args.size() != 2 || !IsFilmId(args[1].toStdString())) {
        c.error() << "watchlist: "
                  << CliText::tr("give nothing, add ID or remove ID (ID: the film's digits)").toStdString() << '\n';
        return kCliUsage;
    }
    return add ? AddToWatchlist(c, args[1].toStdString()) : RemoveFromWatchlist(c, args[1].toStdString());
}

int HistoryCommand(CliContext& c, const QStringList& args)
{
    if (!args.isEmpty()) {
        c.error() << "history: " << CliText::tr("takes no argument").toStdString() << '\n';
        return kCliUsage;
    }
    if (!LibraryUsable(c))
        return kCliFileError;
    CliTable table(c.out, c.json, {"number", "search"}, c.progress);
    // Rows are numbered from 1 in the order the library returns them.
    for (const Text& search : c.library().searches())
        table.cellRow({CliCell::count(table.rows() + 1), CliCell::text(search)});
    table.finish();
    return table.rows() > 0 ? kCliFound : kCliNothingFound;
}

int DownloadsCommand(CliContext& c, const QStringList& args)
{
    if (!args.isEmpty()) {
        c.error() << "downloads: " << CliText::tr("takes no argument").toStdString() << '\n';
        return kCliUsage;
    }
    if (!LibraryUsable(c))
        return kCliFileError;
    CliTable table(c.out, c.json, {"saved", "kind", "film_id", "film_title", "title", "item_id", "file"}, c.progress);
    // The kind prints as "torrent" or "subtitle", and the path as the stored bytes, with no
    // conversion.
    for (const DownloadRecord& record : c.library().downloads())
        table.cellRow({CliCell::utf8Text(TimeText(record.savedAt)),
                       CliCell::utf8Text(record.kind == DownloadKind::Torrent ? "torrent" : "subtitle"),
                       CliCell::text(record.filmId), CliCell::text(record.filmTitle), CliCell::text(record.itemTitle),
                       CliCell::text(record.itemId), CliCell::utf8Text(record.path)});
    table.finish();
    return table.rows() > 0 ? kCliFound : kCliNothingFound;
}
