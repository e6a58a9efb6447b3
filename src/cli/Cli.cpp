#include "cli/Cli.h"

#include "catalogue/FilmDetailLoader.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/SiteSearch.h"
#include "catalogue/TorrentDownload.h"
#include "cli/CliTable.h"
#include "demo/DemoSite.h"
#include "web/Encodings.h"

#include <QCommandLineParser>

#include <functional>
#include <map>

namespace {

const char kUsage[] =
    "Commands:\n"
    "  home                     the home page's lists (hot downloads, new recommendations)\n"
    "  search TEXT              the site search over every result page\n"
    "  detail ID|URL            a film's details and its torrent files\n"
    "  torrent ID UHASH -o FILE download one torrent file (ID and UHASH from detail)\n"
    "\n"
    "Output: tab-separated values with a header line, or JSON Lines with --json; UTF-8.\n"
    "Exit status: 0 found, 1 nothing found, 2 usage error, 3 site failure (reason on stderr).\n"
    "Hosts not given as options are read from section [sites] of config.ini beside\n"
    "the program (keys catalogue, subtitle, review), else the defaults apply.\n";

struct Context {
    SiteHosts hosts;
    bool json = false;
    QString outputFile;
    std::ostream& out;
    std::ostream& err;
    bool progress = false;
};

Text FromArgument(const QString& argument)
{
    return Utf8ToGbk(argument.toStdString());
}

int Fail(Context& c, const LoadFailure& why)
{
    c.err << GbkToUtf8(DescribeLoadFailure(why)) << '\n';
    return kCliSiteFailure;
}

// home ------------------------------------------------------------------

class HomeToTable : public HomeListPort {
public:
    explicit HomeToTable(Context& c) : table(c.out, c.json, {"list", "number", "title", "rating", "url"}) {}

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

int Home(Context& c, const QStringList&)
{
    HomeToTable port(c);
    HomeListLoader(c.hosts.catalogue, port);
    port.table.finish();
    return port.failure.failed() ? Fail(c, port.failure) : kCliFound;
}

// search ----------------------------------------------------------------

class SearchToTable : public SiteSearchPort {
public:
    SearchToTable(Context& c, Text text)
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
            context.err << "\r" << GbkToUtf8(Utf8ToGbk("搜索结果 ")) << pageNo << '/' << pages << std::flush;
        return true;
    }
    void finished(bool any, const LoadFailure& why, const Text&) override
    {
        if (context.progress)
            context.err << "\r\033[K" << std::flush;
        foundAny = any;
        failure = why;
    }

    Context& context;
    Text text_;
    CliTable table;
    bool foundAny = false;
    LoadFailure failure;
};

int Search(Context& c, const QStringList& args)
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
        return Fail(c, port.failure);
    c.err << GbkToUtf8(Utf8ToGbk("找不到与<")) << args.join(QLatin1Char(' ')).toStdString()
          << GbkToUtf8(Utf8ToGbk(">相关的内容")) << '\n';
    return kCliNothingFound;
}

// detail ----------------------------------------------------------------

class DetailToTables : public FilmDetailPort {
public:
    DetailToTables(Context& c, Text url) : context(c), url_(std::move(url)) {}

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
    void showPoster(const Bytes&) override {}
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

    Context& context;
    LoadFailure failure;

private:
    Text url_;
    FilmDetail film_;
    std::vector<TorrentRow> torrents_;
};

int Detail(Context& c, const QStringList& args)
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
        url = "http://" + c.hosts.catalogue + "/subject/" + film.toStdString() + ".html";
    else if (film.startsWith(QStringLiteral("http://")) || film.startsWith(QStringLiteral("https://")))
        url = FromArgument(film);
    else {
        c.err << "detail: not a film id or URL: " << film.toStdString() << '\n';
        return kCliUsage;
    }
    DetailToTables port(c, url);
    FilmDetailLoader(port);
    if (port.failure.failed())
        return Fail(c, port.failure);
    port.print();
    return kCliFound;
}

// torrent ---------------------------------------------------------------

int Torrent(Context& c, const QStringList& args)
{
    if (args.size() != 2 || c.outputFile.isEmpty()) {
        c.err << "torrent: give ID UHASH and -o FILE\n";
        return kCliUsage;
    }
    const TorrentFetch fetched = FetchTorrent(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    if (fetched.torrent.empty())
        return Fail(c, fetched.failure);
    if (!SaveFileWhole(c.outputFile.toStdString(), fetched.torrent)) {
        c.err << "cannot write " << c.outputFile.toStdString() << '\n';
        return kCliSiteFailure;
    }
    CliTable table(c.out, c.json, {"file", "bytes"});
    table.row({FromArgument(c.outputFile), std::to_string(fetched.torrent.size())});
    table.finish();
    return kCliFound;
}

using Command = std::function<int(Context&, const QStringList&)>;

const std::map<QString, Command>& Commands()
{
    static const std::map<QString, Command> commands = {
        {QStringLiteral("home"), Home},
        {QStringLiteral("search"), Search},
        {QStringLiteral("detail"), Detail},
        {QStringLiteral("torrent"), Torrent},
    };
    return commands;
}

} // namespace

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err, bool progress)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora助手 on the command line."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON Lines instead of TSV."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The file a download is written to."), QStringLiteral("FILE"));
    parser.addOptions({help, json, output});
    AddSiteOptions(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("home, search, detail or torrent"));

    const auto helpText = [&] {
        // The parser names whatever program file runs it; the tool has one name.
        QString text = parser.helpText();
        const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
        if (text.startsWith(QStringLiteral("Usage: ")) && options > 0)
            text.replace(7, options - 7, QStringLiteral("velmora-cli"));
        return text.toStdString() + "\n" + kUsage;
    };
    if (!parser.parse(arguments)) {
        err << parser.errorText().toStdString() << "\n\n" << helpText();
        return kCliUsage;
    }
    if (parser.isSet(help)) {
        out << helpText();
        return kCliFound;
    }
    StartOptions options;
    QString error;
    if (!ReadSiteOptions(parser, options, error)) {
        err << error.toStdString();
        return kCliUsage;
    }
    QStringList positional = parser.positionalArguments();
    const auto command = positional.isEmpty() ? Commands().end() : Commands().find(positional.first());
    if (command == Commands().end()) {
        err << (positional.isEmpty() ? std::string("no command given")
                                     : "unknown command: " + positional.first().toStdString())
            << "\n\n" << helpText();
        return kCliUsage;
    }
    positional.removeFirst();

    Context context{ResolveSiteHosts(options.given, ConfigFilePath()), parser.isSet(json), parser.value(output),
                    out, err, progress};
    DemoSite demo;
    if (options.demo) {
        if (!demo.start()) {
            err << "The demo site could not start: no free port on 127.0.0.1.\n";
            return kCliSiteFailure;
        }
        context.hosts = {demo.host(), demo.host(), demo.host()};
    }
    return command->second(context, positional);
}
