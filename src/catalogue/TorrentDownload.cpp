#include "catalogue/TorrentDownload.h"

#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/TorrentFile.h"

#include <QSaveFile>
#include <QString>

TorrentFetch FetchTorrent(const Text& catalogueHost, const Text& id, const Text& uhash)
{
    TorrentFetch result;
    FetchReport report;
    Bytes answer = InetFetchReported(TorrentDownloadUrl(catalogueHost), report, 1, TorrentDownloadBody(id, uhash),
                                     kFileLimit);
    if (!report.ok()) {
        result.failure = LoadFailure::fromRequest(report);
    } else if (!IsTorrentFile(answer)) {
        result.failure = answer.empty() ? LoadFailure::emptyPage(report) : LoadFailure::wrongContent(report);
    } else {
        result.torrent = std::move(answer);
    }
    return result;
}

bool SaveFileWhole(const std::string& path, const Bytes& bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Uncommitted, the temporary file is discarded and the target left alone.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
    return file.commit();
}
