// detail: a film's detail page. TSV prints its torrent rows, --fields its
// fields as NAME<TAB>VALUE, --json one object with both.
#include "catalogue/TorrentTraits.h"
#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"

#include "catalogue/FilmDetailLoader.h"
#include "catalogue/TorrentTraits.h"
#include "catalogue/pages/FilmRow.h"
#include "library/FilmId.h"
#include "text/Encodings.h"

#include <QJsonArray>

namespace {

// Collects the loader's film but prints nothing during loading. print() runs only after the loader
// returns without failure, so a failed load leaves the output empty. Torrents are read from the
// stored film; showTorrents only moves the progress message on, and showPoster ignores its bytes
// and returns false.
class DetailToOutput : public FilmDetailPort {
public:
    DetailToOutput(CliContext& c, Text url) : context(c), url_(std::move(url)) {}

    Text filmUrl() override { return url_; }
    bool showFilm(const FilmDetail& film) override
    {
        film_ = film;
        return true;
    }
    bool showTorrents(const std::vector<TorrentRow>&) override
    {
        context.showProgress(CliText::tr("Loading the poster…"));
        return true;
    }
    bool showPoster(const Bytes&) override { return false; }
    void failed(const LoadFailure& why) override { failure = why; }

    void print(const Text& filmId)
    {
        // Clears the progress line before output. JSON takes precedence over --fields, and TSV
        // torrent rows are the default.
        if (context.progress)
            context.progress->clear();
        if (context.json)
            printJson(filmId);
        else if (context.fields)
            printFields(filmId);
        else
            printTorrents();
    }

    CliContext& context;
    LoadFailure failure;

private:
    // A torrent row: the site's title and link values, then what the title
    // says about the file (empty, or null in JSON, where it says nothing);
    // the size in bytes.
    static std::vector<std::string> TorrentColumns()
    {
        return {"number", "title", "id", "uhash", "resolution", "source", "codec", "hdr", "size"};
    }
    // The cells must stay in TorrentColumns order, because printJson pairs the two by index. A
    // size the title does not give becomes an empty cell marked as a number, which prints empty in
    // TSV and null in JSON.
    static std::vector<CliCell> TorrentCells(long long number, const TorrentRow& t)
    {
        const TorrentTraits traits = ReadTorrentTraits(t.title);
        const CliCell size =
            traits.sizeBytes ? CliCell::count(static_cast<long long>(*traits.sizeBytes)) : CliCell{std::string(), true};
        return {CliCell::count(number),           CliCell::text(t.title),           CliCell::text(t.id),
                CliCell::text(t.uhash),           CliCell::text(traits.resolution), CliCell::text(traits.source),
                CliCell::text(traits.videoCodec), CliCell::text(traits.hdr),        size};
    }

    void printTorrents()
    {
        // JSON never takes this path, so the table is always TSV; numbering starts at 1.
        CliTable rows(context.out, false, TorrentColumns(), context.progress);
        long long number = 0;
        for (const TorrentRow& t : film_.torrents)
            rows.cellRow(TorrentCells(++number, t));
        rows.finish();
    }

    // The film's fields in print order: one value each, or a list.
    struct Field {
        const char* name;
        std::vector<CliCell> values;
        bool list;
    };
    // Each non-list field holds exactly one cell, even when empty, because printJson reads
    // values.front(). The first lambda keeps only the first director or writer, and for an empty
    // list it gives one empty cell, which JSON prints as null.
    std::vector<Field> Fields(const Text& filmId) const
    {
        const FilmFacts& f = film_.facts;
        const auto texts = [](const std::vector<Text>& values) {
            std::vector<CliCell> cells;
            for (const Text& value : values)
                cells.push_back(CliCell::text(value));
            return cells;
        };
        const auto first = [](const std::vector<Text>& values) {
            return std::vector<CliCell>{CliCell::text(values.empty() ? Text() : values.front())};
        };
        return {
            {"id", {CliCell::text(filmId)}, false},
            {"url", {CliCell::text(url_)}, false},
            {"title", {CliCell::text(f.title)}, false},
            {"aliases", texts(f.aliases), true},
            {"tags", texts(f.tags), true},
            {"region", {CliCell::text(film_.region)}, false},
            {"year", {CliCell::numberText(f.year)}, false},
            {"director", first(f.directors), false},
            {"writer", first(f.writers), false},
            {"cast", texts(f.cast), true},
            {"poster", {CliCell::text(film_.posterUrl)}, false},
        };
    }

    void printFields(const Text& filmId)
    {
        CliTable table(context.out, false, {"name", "value"}, context.progress);
        // A list field gives one row per value under the same name: three cast names make three
        // "cast" rows, and an empty list gives no row.
        for (const Field& field : Fields(filmId))
            for (const CliCell& value : field.values)
                table.cellRow({CliCell::utf8Text(field.name), value});
        table.finish();
    }

    void printJson(const Text& filmId)
    {
        QJsonObject object;
        // QJsonObject keeps its keys sorted, so the JSON object does not follow the Fields order.
        // "torrents" is an array of objects keyed by TorrentColumns.
        for (const Field& field : Fields(filmId)) {
            if (!field.list) {
                object.insert(QLatin1String(field.name), CliJsonValue(field.values.front()));
                continue;
            }
            QJsonArray values;
            for (const CliCell& value : field.values)
                values.append(CliJsonValue(value));
            object.insert(QLatin1String(field.name), values);
        }
        QJsonArray torrents;
        const std::vector<std::string> columns = TorrentColumns();
        long long number = 0;
        for (const TorrentRow& t : film_.torrents) {
            const std::vector<CliCell> cells = TorrentCells(++number, t);
            QJsonObject torrent;
            for (size_t i = 0; i < columns.size(); ++i)
                torrent.insert(QString::fromStdString(columns[i]), CliJsonValue(cells[i]));
            torrents.append(torrent);
        }
        object.insert(QStringLiteral("torrents"), torrents);
        context.out << CliJsonLine(object) << '\n' << std::flush;
    }

    Text url_;
    FilmDetail film_;
};

// The site has no page for this film.
bool IsNotFound(const LoadFailure& why)
{
    // Only 404 and 410 mean the film does not exist; other statuses and failures go to CliFail.
    return why.kind == LoadFailure::Kind::Request && why.request.failure == FetchFailure::HttpStatus &&
           (why.request.httpStatus == 404 || why.request.httpStatus == 410);
}

}  // namespace

int DetailCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1) {
        c.error() << "detail: " << CliText::tr("give one film id or detail-page URL").toStdString() << '\n';
        return kCliUsage;
    }
    const QString film = args.first();
    bool numeric = false;
    film.toULongLong(&numeric);
    Text url;
    if (numeric)
        url = FilmDetailUrl(c.hosts.catalogue, film.toStdString());
    else if (film.startsWith(QStringLiteral("http://")) || film.startsWith(QStringLiteral("https://")))
        url = FromArgument(film);
    else {
        c.error() << "detail: " << TsvEscape(CliText::tr("not a film id or URL: %1").arg(film).toStdString()) << '\n';
        return kCliUsage;
    }
    DetailToOutput port(c, url);
    c.showProgress(CliText::tr("Loading the film's page…"));
    FilmDetailLoader(port);
    // A missing page exits with nothing found (1), not with a site failure.
    if (IsNotFound(port.failure)) {
        c.error() << TsvEscape(CliText::tr("the site has no film %1").arg(film).toStdString()) << '\n';
        return kCliNothingFound;
    }
    if (port.failure.failed())
        return CliFail(c, port.failure);
    // The printed id is the argument itself for a number, or the id FilmIdOfUrl reads from a URL.
    port.print(numeric ? film.toStdString() : FilmIdOfUrl(url));
    return kCliFound;
}
