#include "cli/CliCommands.h"

#include "catalogue/FilmDetailLoader.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteSearch.h"
#include "catalogue/TorrentDownload.h"
#include "cli/CliTable.h"
#include "text/Encodings.h"

#include "cli/Cli.h"

Text FromArgument(const QString& argument)
{
    return Utf8ToGbk(argument.toStdString());
}

int CliFail(CliContext& c, const LoadFailure& why)
{
    c.err << TsvEscape(GbkToUtf8(DescribeLoadFailure(why))) << '\n';
    return kCliSiteFailure;
}

int CliFileFail(CliContext& c, const std::string& reason)
{
    c.err << "cannot write " << c.outputFile << ": " << reason << '\n';
    return kCliFileError;
}

// home ------------------------------------------------------------------

namespace {
class HomeToTable : public HomeListPort {
public:
    explicit HomeToTable(CliContext& c) : table(c.out, c.json, {"list", "number", "title", "rating", "url"}) {}

    bool wants(HomeList) override { return true; }
    bool addRows(HomeList list, const std::vector<FilmRow>& rows) override
    {
        int number = 0;
        for (const FilmRow& film : rows)
            table.row({list == HomeList::HotDownloads ? "hot" : "new", std::to_string(++number), film.title,
                       film.rating, film.url});
        return true;
    }
    void failed(const LoadFailure& why) override { failure = why; }

    CliTable table;
    LoadFailure failure;
};
}  // namespace

int HomeCommand(CliContext& c, const QStringList&)
{
    HomeToTable port(c);
    HomeListLoader(c.hosts.catalogue, port);
    port.table.finish();
    return port.failure.failed() ? CliFail(c, port.failure) : kCliFound;
}

// search ----------------------------------------------------------------

namespace {
class SearchToTable : public SiteSearchPort {
public:
    SearchToTable(CliContext& c, Text text)
        : context(c), text_(std::move(text)), table(c.out, c.json, {"number", "title", "rating", "url"})
    {
    }

    Text searchText() override { return text_; }
    bool begin(int) override { return true; }
    bool addRows(int pageNo, int pages, const std::vector<FilmRow>& rows) override
    {
        for (const FilmRow& film : rows)
            table.row({std::to_string(table.rows() + 1), film.title, film.rating, film.url});
        if (context.progress)
            context.err << "\r"
                        << "搜索结果 " << pageNo << '/' << pages << std::flush;
        return true;
    }
    void finished(bool any, const LoadFailure& why, const Text&) override
    {
        if (context.progress)
            context.err << "\r\033[K" << std::flush;
        foundAny = any;
        failure = why;
    }

    CliContext& context;
    Text text_;
    CliTable table;
    bool foundAny = false;
    LoadFailure failure;
};
}  // namespace

int SearchCommand(CliContext& c, const QStringList& args)
{
    const Text text = FromArgument(args.join(QLatin1Char(' ')));
    if (TextTrim(text).empty()) {
        c.err << "search: give the text to search for\n";
        return kCliUsage;
    }
    SearchToTable port(c, text);
    SiteSearch(c.hosts.catalogue, port);
    port.table.finish();
    if (port.foundAny)
        return kCliFound;
    if (port.failure.failed())
        return CliFail(c, port.failure);
    c.err << "找不到与<" << args.join(QLatin1Char(' ')).toStdString() << ">相关的内容" << '\n';
    return kCliNothingFound;
}

// detail ----------------------------------------------------------------

namespace {
class DetailToTables : public FilmDetailPort {
public:
    DetailToTables(CliContext& c, Text url) : context(c), url_(std::move(url)) {}

    Text filmUrl() override { return url_; }
    bool showFilm(const FilmDetail& film) override
    {
        film_ = film;
        return true;
    }
    bool showTorrents(const std::vector<TorrentRow>& torrents) override
    {
        torrents_ = torrents;
        return true;
    }
    bool showPoster(const Bytes&) override { return false; }
    void failed(const LoadFailure& why) override { failure = why; }

    void print()
    {
        CliTable fields(context.out, context.json, {"record", "field", "value"});
        fields.row({"film", "url", url_});
        fields.row({"film", "title_line", film_.titleLine});
        for (const Text& line : TextSplit(film_.detailText, "\r\n"))
            fields.row({"film", "detail", line});
        fields.row({"film", "region", film_.region});
        fields.row({"film", "poster", film_.posterUrl});
        fields.row({"film", "first_torrent_link", film_.firstTorrentLink});
        fields.finish();
        if (!context.json)
            context.out << '\n';
        CliTable rows(context.out, context.json, {"record", "number", "title", "id", "uhash"});
        int number = 0;
        for (const TorrentRow& t : torrents_)
            rows.row({"torrent", std::to_string(++number), t.title, t.id, t.uhash});
        rows.finish();
    }

    CliContext& context;
    LoadFailure failure;

private:
    Text url_;
    FilmDetail film_;
    std::vector<TorrentRow> torrents_;
};
}  // namespace

int DetailCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1) {
        c.err << "detail: give one film id or detail-page URL\n";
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
        c.err << "detail: not a film id or URL: " << film.toStdString() << '\n';
        return kCliUsage;
    }
    DetailToTables port(c, url);
    FilmDetailLoader(port);
    if (port.failure.failed())
        return CliFail(c, port.failure);
    port.print();
    return kCliFound;
}

// torrent ---------------------------------------------------------------

int TorrentCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 2 || c.outputFile.empty()) {
        c.err << "torrent: give ID UHASH and -o FILE\n";
        return kCliUsage;
    }
    const TorrentFetch fetched = FetchTorrent(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    if (fetched.torrent.empty())
        return CliFail(c, fetched.failure);
    std::string whyNot;
    if (!SaveFileWhole(c.outputFile, fetched.torrent, &whyNot))
        return CliFileFail(c, whyNot);
    CliTable table(c.out, c.json, {"file", "bytes"});
    table.utf8Row({c.outputFile, std::to_string(fetched.torrent.size())});
    table.finish();
    return kCliFound;
}

// magnet ----------------------------------------------------------------

int MagnetCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 2) {
        c.err << "magnet: give ID UHASH\n";
        return kCliUsage;
    }
    const MagnetFetch fetched = FetchMagnetLink(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    if (fetched.link.empty())
        return CliFail(c, fetched.failure);
    CliTable table(c.out, c.json, {"magnet"});
    table.row({fetched.link});
    table.finish();
    return kCliFound;
}
