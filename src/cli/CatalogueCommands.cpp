/*
 * Runs the catalogue commands home, search, torrent and magnet, and the helpers they share for
 * failures and saved downloads. Each listing command builds a port that the loader calls back with
 * rows. The port writes those rows into a CliTable as they arrive and keeps the loader's failure.
 * The command then picks the exit status after finish(). Download commands fetch bytes, and
 * CliSaveDownload writes them to a file or to the output. Every message in this file goes through
 * CliContext::error, so the progress line is cleared first.
 */
#include "cli/CliCommands.h"

#include "catalogue/HomeListLoader.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteSearch.h"
#include "catalogue/TorrentDownload.h"
#include "catalogue/pages/PlainTitle.h"
#include "cli/Cli.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "library/FilmId.h"
#include "text/Encodings.h"

// Site text in the loaders is GBK (Text), so a command-line word is converted before it is
// searched for or sent.
Text FromArgument(const QString& argument)
{
    return Utf8ToGbk(argument.toStdString());
}

void CliContext::showProgress(const QString& text)
{
    if (progress)
        progress->show(text);
}

std::ostream& CliContext::error()
{
    // Clearing first keeps a message from landing on the same terminal line as a half-drawn
    // progress line.
    if (progress)
        progress->clear();
    return err;
}

int CliFail(CliContext& c, const LoadFailure& why)
{
    // The loader's reason is GBK; it is converted to UTF-8 before escaping, so the error stream
    // stays UTF-8.
    c.error() << TsvEscape(GbkToUtf8(DescribeLoadFailure(why))) << '\n';
    return kCliSiteFailure;
}

int CliFileFail(CliContext& c, const std::string& reason)
{
    // The file's name goes in as its bytes, UTF-8 or not.
    std::string message =
        CliText::tr("cannot write %1: %2").arg(QStringLiteral("%1"), QString::fromStdString(reason)).toStdString();
    // arg() replaces %1 with itself and %2 with the reason in one pass, so the first %1 left marks
    // the name's place. The name is then spliced in as raw bytes, which a QString round trip could
    // alter when they are not UTF-8. If a translation has no %1, the name is left out.
    const size_t name = message.find("%1");
    if (name != std::string::npos)
        message.replace(name, 2, c.outputFile);
    c.error() << message << '\n';
    return kCliFileError;
}

bool CliOutputTakesBytes(CliContext& c, const char* command)
{
    // Only "-o -" with a terminal output is refused; a named file, or "-" into a pipe or redirect,
    // takes the bytes.
    if (c.outputFile != "-" || !c.outIsTerminal)
        return true;
    c.error() << command << ": "
              << CliText::tr("will not write a file's bytes to a terminal: redirect the output or name a file with -o")
                     .toStdString()
              << '\n';
    return false;
}

int CliSaveDownload(CliContext& c, const Bytes& bytes)
{
    if (c.progress)
        c.progress->clear();
    // With "-" the output carries only the file's bytes and no table row follows, so a pipe
    // receives exactly the download.
    if (c.outputFile == "-") {
        c.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        c.out.flush();
        // Checked after the flush, so a failed write or flush is reported with the file-error
        // status.
        if (!c.out)
            return CliFileFail(c, CliText::tr("the output cannot be written").toStdString());
        return kCliFound;
    }
    std::string whyNot;
    if (!SaveFileWhole(c.outputFile, bytes, &whyNot))
        return CliFileFail(c, whyNot);
    // The row gives the name as given and the byte count, which JSON writes as a number.
    CliTable table(c.out, c.json, {"file", "bytes"}, c.progress);
    table.cellRow({CliCell::utf8Text(c.outputFile), CliCell::count(static_cast<long long>(bytes.size()))});
    table.finish();
    return kCliFound;
}

namespace {

// The cells a film row shares between home and search: id, the title as a
// person reads it, the title as the site sent it, rating, address.
std::vector<CliCell> FilmCells(const FilmRow& film)
{
    // The id is derived from the address, not sent by the site. "title" is the PlainTitle reading
    // of the raw text that "site_title" keeps. Rating is a number cell, so JSON gets its leading
    // number or null.
    return {CliCell::text(FilmIdOfUrl(film.url)), CliCell::text(PlainTitle(film.title)), CliCell::text(film.title),
            CliCell::numberText(film.rating), CliCell::text(film.url)};
}

// Must stay in the order FilmCells builds, since CliTable pairs cells with columns by position.
const std::vector<std::string> kFilmColumns = {"id", "title", "site_title", "rating", "url"};

// Puts a command's own columns first: {"list", "number"} gives list, number, id, title,
// site_title, rating, url.
std::vector<std::string> Columns(std::vector<std::string> first)
{
    first.insert(first.end(), kFilmColumns.begin(), kFilmColumns.end());
    return first;
}

// Takes both home lists. Numbering starts again at 1 in each addRows call.
class HomeToTable : public HomeListPort {
public:
    explicit HomeToTable(CliContext& c) : table(c.out, c.json, Columns({"list", "number"}), c.progress) {}

    bool wants(HomeList) override { return true; }
    bool addRows(HomeList list, const std::vector<FilmRow>& rows) override
    {
        long long number = 0;
        for (const FilmRow& film : rows) {
            // Any list other than HotDownloads is labelled "new".
            std::vector<CliCell> cells = {CliCell::utf8Text(list == HomeList::HotDownloads ? "hot" : "new"),
                                          CliCell::count(++number)};
            for (CliCell& cell : FilmCells(film))
                cells.push_back(std::move(cell));
            table.cellRow(cells);
        }
        return true;
    }
    // Only the last failure is kept; HomeCommand reads it after finishing the table.
    void failed(const LoadFailure& why) override { failure = why; }

    CliTable table;
    LoadFailure failure;
};

// Numbers rows from the table's running count, so numbering continues across result pages.
class SearchToTable : public SiteSearchPort {
public:
    SearchToTable(CliContext& c, Text text)
        : context(c), text_(std::move(text)), table(c.out, c.json, Columns({"number"}), c.progress)
    {
    }

    Text searchText() override { return text_; }
    bool begin(int pages) override
    {
        context.showProgress(CliText::tr("Search results: %1 pages").arg(pages));
        return true;
    }
    bool addRows(int pageNo, int pages, const std::vector<FilmRow>& rows) override
    {
        for (const FilmRow& film : rows) {
            std::vector<CliCell> cells = {CliCell::count(table.rows() + 1)};
            for (CliCell& cell : FilmCells(film))
                cells.push_back(std::move(cell));
            table.cellRow(cells);
        }
        context.showProgress(CliText::tr("Search results: page %1 of %2").arg(pageNo).arg(pages));
        return true;
    }
    void finished(bool any, const LoadFailure& why, const Text&) override
    {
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

// home ------------------------------------------------------------------

int HomeCommand(CliContext& c, const QStringList&)
{
    HomeToTable port(c);
    c.showProgress(CliText::tr("Loading the home page…"));
    // The table is finished before the failure is checked, so a TSV header appears even when
    // nothing came, and rows already written stay above the error.
    HomeListLoader(c.hosts.catalogue, port);
    port.table.finish();
    if (port.failure.failed())
        return CliFail(c, port.failure);
    return kCliFound;
}

// search ----------------------------------------------------------------

int SearchCommand(CliContext& c, const QStringList& args)
{
    // All words after the command are joined with spaces, so the search text need not be quoted.
    const Text text = FromArgument(args.join(QLatin1Char(' ')));
    // A text that trims to empty is a usage error, and no request is made.
    if (TextTrim(text).empty()) {
        c.error() << "search: " << CliText::tr("give the text to search for").toStdString() << '\n';
        return kCliUsage;
    }
    SearchToTable port(c, text);
    c.showProgress(CliText::tr("Searching…"));
    SiteSearch(c.hosts.catalogue, port);
    port.table.finish();
    // Any row found wins over a failure on a later page: the command still exits with found.
    if (port.foundAny)
        return kCliFound;
    if (port.failure.failed())
        return CliFail(c, port.failure);
    // The message repeats the user's words as typed in UTF-8, not the GBK search text.
    c.error() << TsvEscape(CliText::tr("nothing found for %1").arg(args.join(QLatin1Char(' '))).toStdString()) << '\n';
    return kCliNothingFound;
}

// torrent ---------------------------------------------------------------

int TorrentCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 2 || c.outputFile.empty()) {
        c.error() << "torrent: " << CliText::tr("give ID UHASH and -o FILE (- for the output)").toStdString() << '\n';
        return kCliUsage;
    }
    // Refused before the download, so a terminal output never costs a request.
    if (!CliOutputTakesBytes(c, "torrent"))
        return kCliUsage;
    c.showProgress(CliText::tr("Downloading the torrent file…"));
    const TorrentFetch fetched = FetchTorrent(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    // An empty torrent means the fetch failed, and fetched.failure says why.
    if (fetched.torrent.empty())
        return CliFail(c, fetched.failure);
    const int status = CliSaveDownload(c, fetched.torrent);
    // The torrent's id is its film's; the uhash names the torrent.
    if (status == kCliFound)
        CliRecordDownload(c, DownloadKind::Torrent, FromArgument(args[0]), FromArgument(args[1]));
    return status;
}

// magnet ----------------------------------------------------------------

int MagnetCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 2) {
        c.error() << "magnet: " << CliText::tr("give ID UHASH").toStdString() << '\n';
        return kCliUsage;
    }
    c.showProgress(CliText::tr("Downloading the torrent file…"));
    const MagnetFetch fetched = FetchMagnetLink(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    if (fetched.link.empty())
        return CliFail(c, fetched.failure);
    // The plain-text branch writes straight to out rather than through a table, so the progress
    // line is taken away here.
    if (c.progress)
        c.progress->clear();
    if (c.json) {
        // row() converts the GBK link to UTF-8 and gives the single "magnet" key.
        CliTable table(c.out, true, {"magnet"}, c.progress);
        table.row({fetched.link});
        table.finish();
    } else {
        // The bare link, for a script or a click.
        c.out << TsvEscape(GbkToUtf8(fetched.link)) << '\n' << std::flush;
    }
    return kCliFound;
}
