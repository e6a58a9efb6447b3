/*
 * Runs the subtitles, subtitle and reviews commands by handing each loader a port that turns its
 * callbacks into output. Rows go into a CliTable, and a subtitle archive goes to the -o file or is
 * unpacked. Each command checks its arguments, shows progress and runs the loader. It then reads
 * the port's rows, saved flag, status and stored failure to pick the exit status. Tables are
 * finished before that check, so the header prints even when no row came.
 */
#include "cli/CliCommands.h"

#include "catalogue/TorrentDownload.h"
#include "cli/Cli.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "companions/ReviewLoader.h"
#include "companions/SubtitleDownload.h"
#include "companions/SubtitleSearch.h"
#include "text/Encodings.h"

namespace {

class SubtitlesToTable : public SubtitleSearchPort {
public:
    explicit SubtitlesToTable(CliContext& c)
        : table(c.out, c.json, {"number", "title", "page_id", "downloads"}, c.progress)
    {
    }
    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        // Numbers come from the table's running row count, so they continue across batches: after
        // a batch of three rows, the next batch starts at 4.
        for (const SubtitleRow& row : rows)
            table.cellRow({CliCell::count(table.rows() + 1), CliCell::text(row.title), CliCell::text(row.pageId),
                           CliCell::numberText(row.downloads)});
        return true;
    }
    void nothingFound(const LoadFailure& why) override { failure = why; }

    CliTable table;
    LoadFailure failure;
};

class ArchiveToFile : public SubtitleDownloadPort {
public:
    explicit ArchiveToFile(CliContext& c) : context(c) {}
    bool chooseTarget() override { return true; }
    void save(const Bytes& archive) override
    {
        // Set before writing, so the command can tell a save that failed locally (its status says
        // why) from a download that never arrived.
        saved = true;
        if (!context.unpack) {
            status = CliSaveDownload(context, archive);
            return;
        }
        // Unpacked, the subtitles' rows say what was written.
        std::string whyNot;
        // CliUnpack is given the -o path, so the archive must first be written whole there; this
        // is why SubtitleCommand refuses - together with --unpack.
        status = SaveFileWhole(context.outputFile, archive, &whyNot) ? CliUnpack(context, context.outputFile)
                                                                     : CliFileFail(context, whyNot);
    }
    void failed(const LoadFailure& why) override { failure = why; }

    CliContext& context;
    bool saved = false;
    int status = kCliFound;
    LoadFailure failure;
};

class ReviewsToTable : public ReviewPort {
public:
    explicit ReviewsToTable(CliContext& c)
        : table(c.out, c.json, {"number", "comment", "votes", "author", "date"}, c.progress)
    {
    }
    bool addRows(const std::vector<ReviewRow>& rows) override
    {
        for (const ReviewRow& row : rows) {
            // A comment runs to its line's end; the line break is the page's, not the comment's.
            Text comment = row.comment;
            // Only trailing CR and LF are removed: "Good film\r\n" becomes "Good film", while
            // breaks inside the comment stay and are escaped by the table.
            while (!comment.empty() && (comment.back() == '\r' || comment.back() == '\n'))
                comment.pop_back();
            table.cellRow({CliCell::count(table.rows() + 1), CliCell::text(comment), CliCell::numberText(row.votes),
                           CliCell::text(row.author), CliCell::text(row.date)});
        }
        return true;
    }
    void failed(const LoadFailure& why) override { failure = why; }

    CliTable table;
    LoadFailure failure;
};

// Accepts ASCII 0 to 9 only, with no sign or space. Empty text fails, and leading zeros such as
// "007" pass.
bool IsDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

int SubtitlesCommand(CliContext& c, const QStringList& args)
{
    // Unquoted words are joined with single spaces, so "subtitles The Film" searches for one
    // title. A title of nothing but spaces is refused.
    const Text title = FromArgument(args.join(QLatin1Char(' ')));
    if (TextTrim(title).empty()) {
        c.error() << "subtitles: " << CliText::tr("give the film's title").toStdString() << '\n';
        return kCliUsage;
    }
    SubtitlesToTable port(c);
    c.showProgress(CliText::tr("Searching subtitles…"));
    SubtitleSearch(c.hosts.subtitle, title, port);
    port.table.finish();
    // Rows take precedence over a stored failure, so a search that printed some rows before
    // failing still reports found.
    if (port.table.rows() > 0)
        return kCliFound;
    if (port.failure.failed())
        return CliFail(c, port.failure);
    // The user's own words are escaped like site text, so control characters in them cannot reach
    // the terminal.
    c.error() << TsvEscape(CliText::tr("no subtitles for %1").arg(args.join(QLatin1Char(' '))).toStdString()) << '\n';
    return kCliNothingFound;
}

int SubtitleCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1 || !IsDigits(args.first()) || c.outputFile.empty()) {
        c.error() << "subtitle: " << CliText::tr("give PAGE-ID (digits) and -o FILE (- for the output)").toStdString()
                  << '\n';
        return kCliUsage;
    }
    if (!CliOutputTakesBytes(c, "subtitle"))
        return kCliUsage;
    if (c.unpack && c.outputFile == "-") {
        c.error() << "subtitle: " << CliText::tr("--unpack needs the archive in a file: name one with -o").toStdString()
                  << '\n';
        return kCliUsage;
    }
    ArchiveToFile port(c);
    c.showProgress(CliText::tr("Downloading the subtitle archive…"));
    SubtitleDownload(c.hosts.subtitle, FromArgument(args.first()), port);
    // A stored failure is reported first. A save that never happened, with no failure stored,
    // counts as a site failure (3). Only a save with found status is recorded in the library, with
    // no film id and the page id as the item.
    if (port.failure.failed())
        return CliFail(c, port.failure);
    if (port.saved && port.status == kCliFound)
        CliRecordDownload(c, DownloadKind::Subtitle, {}, FromArgument(args.first()));
    return port.saved ? port.status : kCliSiteFailure;
}

int ReviewsCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1 || !IsDigits(args.first())) {
        c.error() << "reviews: "
                  << CliText::tr("give the film's id on the catalogue (the digits after id= in its torrent links)")
                         .toStdString()
                  << '\n';
        return kCliUsage;
    }
    ReviewsToTable port(c);
    c.showProgress(CliText::tr("Loading the reviews…"));
    ReviewLoader(c.hosts.catalogue, c.hosts.review, FromArgument(args.first()), port);
    port.table.finish();
    if (port.table.rows() > 0)
        return kCliFound;
    return CliFail(c, port.failure);
}
