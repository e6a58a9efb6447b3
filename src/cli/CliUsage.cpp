/*
 * Builds the tool's usage texts and guesses what a mistyped word was meant to be. CliCommandNames
 * and CliOptionNames hold fixed name lists that a caller can hand to ClosestName. CliUsageError
 * wraps a message and an optional guess in the short usage block. CliHelpText fills the long help
 * with the default site hosts and library files. The guess takes an exact match after lowercasing
 * first, then a unique beginning of three or more characters, and last the nearest name by edit
 * distance, kept only when it is within one or two edits.
 */
#include "cli/CliUsage.h"

#include "catalogue/SiteConfig.h"
#include "cli/CliCommands.h"
#include "library/LibraryLocation.h"

#include <algorithm>
#include <vector>

// Built once on the first call and kept for the program's life, so the returned reference stays
// valid. The order matters both for the help and for ClosestName, where the earlier name wins a
// tie.
const QStringList& CliCommandNames()
{
    static const QStringList names = {
        QStringLiteral("home"),     QStringLiteral("search"),    QStringLiteral("detail"),
        QStringLiteral("torrent"),  QStringLiteral("magnet"),    QStringLiteral("subtitles"),
        QStringLiteral("subtitle"), QStringLiteral("reviews"),   QStringLiteral("watchlist"),
        QStringLiteral("history"),  QStringLiteral("downloads"), QStringLiteral("unpack"),
        QStringLiteral("send")};
    return names;
}

// Only long forms are listed: the short -o, -d and -h are absent, so ClosestName never proposes
// them. Each name keeps its two dashes, which count toward its length in the beginning rule but
// are set aside by the closeness limit.
const QStringList& CliOptionNames()
{
    static const QStringList names = {
        QStringLiteral("--json"),          QStringLiteral("--fields"),         QStringLiteral("--output"),
        QStringLiteral("--demo"),          QStringLiteral("--catalogue-host"), QStringLiteral("--subtitle-host"),
        QStringLiteral("--review-host"),   QStringLiteral("--config"),         QStringLiteral("--library"),
        QStringLiteral("--help"),          QStringLiteral("--version"),        QStringLiteral("--video"),
        QStringLiteral("--keep-encoding"), QStringLiteral("--unpack"),         QStringLiteral("--magnet"),
        QStringLiteral("--client"),        QStringLiteral("--client-url"),     QStringLiteral("--client-user")};
    return names;
}

QString CliHelpText(const QString& settingsFile)
{
    const SiteHosts defaults = DefaultSiteHosts();
    // tr looks the text up by its exact source string, so any change to it loses its translation
    // and shows English. One arg call fills the five markers: %1 to %3 with the default hosts, and
    // %4 and %5 with the library files for a run without and with the demo. The settings lines are
    // added after arg, so a % followed by a digit in them is never replaced.
    return CliText::tr("Usage: velmora-cli [OPTION]... COMMAND [ARGUMENT]...\n"
                       "Velmora助手 on the command line: the catalogue's lists, its search, a film's details and\n"
                       "torrents, subtitles and short reviews.\n"
                       "\n"
                       "Commands:\n"
                       "  home                      the home page's lists (hot downloads, new recommendations)\n"
                       "  search TEXT               the site search over every result page\n"
                       "  detail ID|URL             a film's torrent files; its fields with --fields\n"
                       "  torrent ID UHASH -o FILE  download one torrent file (ID and UHASH from detail)\n"
                       "  magnet ID UHASH           the magnet link of one torrent (ID and UHASH from detail)\n"
                       "  subtitles TITLE           the subtitle site's subtitles for a film title\n"
                       "  subtitle PAGE-ID -o FILE  download one subtitle archive (PAGE-ID from subtitles)\n"
                       "  reviews FILM-ID           the film's short reviews (FILM-ID: the id= of its torrent links)\n"
                       "  watchlist                 the films on your watchlist (想看), newest first\n"
                       "  watchlist add ID          put a film on the watchlist (ID: its digits)\n"
                       "  watchlist remove ID       take a film off the watchlist\n"
                       "  history                   your earlier searches, newest first\n"
                       "  downloads                 the torrents and subtitle archives saved, newest first\n"
                       "  unpack ARCHIVE            unpack an archive's subtitles beside it, as UTF-8\n"
                       "  send ID UHASH             send one torrent to your torrent client (its magnet link with\n"
                       "                            --magnet)\n"
                       "\n"
                       "Options:\n"
                       "      --json                print JSON instead of TSV: JSON Lines, one object for detail\n"
                       "      --fields              detail: print the film's fields as NAME<TAB>VALUE\n"
                       "  -o, --output FILE         the file a download is written to; - for the output\n"
                       "  -d DIR                    unpack: the folder the subtitles go into\n"
                       "      --video FILE          unpack: put the subtitles beside FILE, named after it\n"
                       "      --keep-encoding       unpack: keep the subtitles' own encoding\n"
                       "      --unpack              subtitle: unpack the saved archive as unpack does\n"
                       "      --demo                serve the built-in demo site on 127.0.0.1 and use it for all\n"
                       "                            three sites\n"
                       "      --catalogue-host [https://]HOST[:PORT]  the catalogue site (default %1)\n"
                       "      --subtitle-host [https://]HOST[:PORT]   the subtitle site (default %2)\n"
                       "      --review-host [https://]HOST[:PORT]     the review service (default %3)\n"
                       "      --config FILE         use FILE as the settings file (see below)\n"
                       "      --library FILE        use FILE as your library (watchlist, history, downloads;\n"
                       "                            default %4, with --demo %5)\n"
                       "      --magnet              send: send the magnet link instead of the torrent file\n"
                       "      --client KIND         send: transmission, qbittorrent or aria2 (default: the\n"
                       "                            settings file's [client] section)\n"
                       "      --client-url URL      send: the client's address, http[s]://HOST:PORT\n"
                       "      --client-user USER    send: the user name the client knows\n"
                       "  -h, --help                show this help and exit\n"
                       "      --version             show the version and exit\n"
                       "\n"
                       "Examples:\n"
                       "  velmora-cli --demo home\n"
                       "  velmora-cli search 沈墨白 | cut -f 2,3\n"
                       "  velmora-cli detail 23051\n"
                       "  velmora-cli --json detail 23051\n"
                       "  velmora-cli detail --fields 23051\n"
                       "  velmora-cli torrent 23051 UHASH -o film.torrent\n"
                       "  velmora-cli magnet 23051 UHASH\n"
                       "  velmora-cli unpack subs.rar --video Film.2019.1080p.mkv\n"
                       "  velmora-cli send --client qbittorrent --client-url http://127.0.0.1:8080 \\\n"
                       "      --client-user admin 23051 UHASH\n"
                       "\n"
                       "Output: tab-separated values under a header line, or JSON with --json; UTF-8. Control\n"
                       "characters a site sends are printed escaped. Progress shows on the error stream when it\n"
                       "is a terminal.\n"
                       "The client's password or token: VELMORA_CLIENT_SECRET, else the desktop's secret store.\n"
                       "Exit status: 0 found (or sent), 1 nothing found, 2 usage error or a bad settings file,\n"
                       "3 site or torrent client failure, 4 local file error (the reason on the error stream).\n"
                       "\n")
               .arg(QString::fromStdString(defaults.catalogue), QString::fromStdString(defaults.subtitle),
                    QString::fromStdString(defaults.review), ChooseLibraryFile({}, false),
                    ChooseLibraryFile({}, true)) +
           settingsFile;
}

QString CliUsageError(const QString& message, const QString& suggestion)
{
    // The program-name prefix is not translated; only the sentences after it are. The guess line
    // appears only for a non-empty suggestion, so an empty result from ClosestName simply drops
    // it.
    QString text = QStringLiteral("velmora-cli: ") + message + QLatin1Char('\n');
    if (!suggestion.isEmpty())
        text += CliText::tr("Did you mean '%1'?").arg(suggestion) + QLatin1Char('\n');
    text += CliText::tr("Usage: velmora-cli [OPTION]... COMMAND [ARGUMENT]...") + QLatin1Char('\n');
    text += CliText::tr("Try 'velmora-cli --help' for more information.") + QLatin1Char('\n');
    return text;
}

namespace {

// Edits (a letter changed, added, removed, or two neighbours swapped) that
// make `a` into `b`.
int EditDistance(const QString& a, const QString& b)
{
    // Fills a table in which d[i][j] is the distance between the first i characters of a and the
    // first j of b. Row and column zero hold the cost of deleting or inserting everything.
    // Characters compare exactly, so case counts, which is why ClosestName lowercases its word
    // first. Memory is (n+1)×(m+1) ints.
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // An adjacent swap costs one edit instead of two. For a = "serach" and b = "search",
            // at i = j = 4, a[3] 'a' equals b[2] and a[2] 'r' equals b[3]. That gives d[4][4] =
            // d[2][2] + 1 = 1, and the final distance is 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

}  // namespace

QString ClosestName(const QString& word, const QStringList& candidates)
{
    // Nothing sensible to compare a long word with; this also bounds the work.
    if (word.isEmpty() || word.size() > 64)
        return {};
    // A word that differs only in case, such as "Search" or "--JSON", returns the listed lowercase
    // name at once.
    if (candidates.contains(word.toLower()))
        return word.toLower();
    // A beginning counts only when the word, dashes included, is at least three characters and
    // strictly shorter than the name, and only when exactly one name has it. So "his" gives
    // "history" and "--js" gives "--json", but "sub" fits both "subtitles" and "subtitle" and
    // falls through to the distance test.
    QStringList beginning;
    for (const QString& name : candidates)
        if (name.size() > word.size() && name.startsWith(word, Qt::CaseInsensitive) && word.size() >= 3)
            beginning << name;
    if (beginning.size() == 1)
        return beginning.first();
    // Picks the nearest name by edit distance. Because the comparison is strict <, a tie keeps the
    // name listed first. With no candidates, best stays empty and the empty string is returned.
    QString best;
    int bestDistance = 0;
    for (const QString& name : candidates) {
        const int distance = EditDistance(word.toLower(), name);
        if (best.isEmpty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // The limit ignores leading dashes, so an option is judged by its word. "--demo" and "home"
    // (four letters) allow one edit; "search" or "--library" allow two. So "hoem" (one swap) gives
    // "home" and "serch" (one missing letter) gives "search", while a word three edits from every
    // name gives nothing.
    qsizetype dashes = 0;
    while (dashes < best.size() && best[dashes] == QLatin1Char('-'))
        ++dashes;
    const int allowed = best.size() - dashes <= 4 ? 1 : 2;
    return bestDistance <= allowed ? best : QString();
}
