#include "cli/CliCommands.h"

#include "catalogue/TorrentDownload.h"
#include "cli/Cli.h"
#include "cli/CliTable.h"
#include "companions/ReviewLoader.h"
#include "companions/SubtitleDownload.h"
#include "companions/SubtitleSearch.h"
#include "text/Encodings.h"

namespace {

class SubtitlesToTable : public SubtitleSearchPort {
public:
    explicit SubtitlesToTable(CliContext& c) : table(c.out, c.json, {"number", "title", "page_id", "downloads"}) {}
    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        for (const SubtitleRow& row : rows)
            table.row({std::to_string(table.rows() + 1), row.title, row.pageId, row.downloads});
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
        saved = SaveFileWhole(context.outputFile, archive, &whyNot);
        bytes = archive.size();
    }
    void failed(const LoadFailure& why) override { failure = why; }

    CliContext& context;
    bool saved = false;
    std::string whyNot;
    size_t bytes = 0;
    LoadFailure failure;
};

class ReviewsToTable : public ReviewPort {
public:
    explicit ReviewsToTable(CliContext& c) : table(c.out, c.json, {"number", "comment", "votes", "author", "date"}) {}
    bool addRows(const std::vector<ReviewRow>& rows) override
    {
        for (const ReviewRow& row : rows) {
            // A comment runs to its line's end; the line break is the page's, not the comment's.
            Text comment = row.comment;
            while (!comment.empty() && (comment.back() == '\r' || comment.back() == '\n'))
                comment.pop_back();
            table.row({std::to_string(table.rows() + 1), comment, row.votes, row.author, row.date});
        }
        return true;
    }
    void failed(const LoadFailure& why) override { failure = why; }

    CliTable table;
    LoadFailure failure;
};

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
    const Text title = FromArgument(args.join(QLatin1Char(' ')));
    if (TextTrim(title).empty()) {
        c.err << "subtitles: give the film's title\n";
        return kCliUsage;
    }
    SubtitlesToTable port(c);
    SubtitleSearch(c.hosts.subtitle, title, port);
    port.table.finish();
    if (port.table.rows() > 0)
        return kCliFound;
    if (port.failure.failed())
        return CliFail(c, port.failure);
    c.err << "no subtitles for " << args.join(QLatin1Char(' ')).toStdString() << '\n';
    return kCliNothingFound;
}

int SubtitleCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1 || !IsDigits(args.first()) || c.outputFile.empty()) {
        c.err << "subtitle: give PAGE-ID (digits) and -o FILE\n";
        return kCliUsage;
    }
    ArchiveToFile port(c);
    SubtitleDownload(c.hosts.subtitle, FromArgument(args.first()), port);
    if (port.failure.failed())
        return CliFail(c, port.failure);
    if (!port.saved)
        return CliFileFail(c, port.whyNot);
    CliTable table(c.out, c.json, {"file", "bytes"});
    table.utf8Row({c.outputFile, std::to_string(port.bytes)});
    table.finish();
    return kCliFound;
}

int ReviewsCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 1 || !IsDigits(args.first())) {
        c.err << "reviews: give the film's id on the catalogue (the digits after id= in its torrent links)\n";
        return kCliUsage;
    }
    ReviewsToTable port(c);
    ReviewLoader(c.hosts.catalogue, c.hosts.review, FromArgument(args.first()), port);
    port.table.finish();
    if (port.table.rows() > 0)
        return kCliFound;
    return CliFail(c, port.failure);
}
