#include "catalogue/TorrentDownload.h"

#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/TorrentFile.h"

#include <QSaveFile>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TorrentFetch FetchTorrent(const Text& catalogueHost, const Text& id, const Text& uhash)
{
    TorrentFetch result;
    if (!IsTorrentRow(id, uhash)) {
        result.failure = LoadFailure::notATorrent();
        return result;
    }
    FetchReport report;
    Bytes answer =
        InetFetchReported(TorrentDownloadUrl(catalogueHost), report, 1, TorrentDownloadBody(id, uhash), kFileLimit);
    if (!report.ok()) {
        result.failure = LoadFailure::fromRequest(report);
    } else if (!IsTorrentFile(answer)) {
        result.failure = answer.empty() ? LoadFailure::emptyPage(report) : LoadFailure::wrongContent(report);
    } else {
        result.torrent = std::move(answer);
    }
    return result;
}

bool IsTorrentRow(const Text& id, const Text& uhash)
{
    return !id.empty() && !uhash.empty();
}

#ifdef Q_OS_UNIX

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path with the links it names followed, as far as they lead, also to a file
// that does not exist yet. False for a chain of links that never ends.
bool FollowLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::vector<char> target(PATH_MAX);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return true;  // no link (or nothing there): this is the file
        const std::string link(target.data(), static_cast<size_t>(length));
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

bool WriteAll(int fd, const Bytes& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// A new empty file beside `target`, made with the usual permissions (0666 less
// the umask); its name goes to `name`. -1 with errno set when none can be made.
int CreateTemporaryBeside(const std::string& target, std::string& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        // Short and hidden: a name at the length limit still has room beside it.
        name = FolderOf(target) + "/.velmora-" + suffix + ".part";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool Fail(std::string* whyNot, int error)
{
    if (whyNot)
        *whyNot = std::generic_category().message(error);
    return false;
}

}  // namespace

bool SaveFileWhole(const std::string& path, const Bytes& bytes, std::string* whyNot)
{
    std::string target = path;
    if (target.empty())
        return Fail(whyNot, ENOENT);
    if (!FollowLinks(target))
        return Fail(whyNot, errno);
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return Fail(whyNot, errno);
    if (exists && S_ISDIR(existing.st_mode))
        return Fail(whyNot, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return Fail(whyNot, errno);
        const bool written = WriteAll(fd, bytes);
        const int error = errno;
        close(fd);
        return written ? true : Fail(whyNot, error);
    }

    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0)
        return Fail(whyNot, errno);
    // Until the rename, the target is untouched; any failure drops the new file.
    bool done = (!exists || fchmod(fd, existing.st_mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (done)
        error = errno;
    unlink(temporary.c_str());
    return Fail(whyNot, error);
}

#else

bool SaveFileWhole(const std::string& path, const Bytes& bytes, std::string* whyNot)
{
    QSaveFile file(QString::fromStdString(path));
    // Uncommitted, the temporary file is discarded and the target left alone.
    const auto size = static_cast<qint64>(bytes.size());
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit();
    if (!saved && whyNot)
        *whyNot = file.errorString().toStdString();
    return saved;
}

#endif
