#include "subtitles/NewFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Moves `from` to `to` unless `to` exists: false with EEXIST then.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link never replaces either.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes,
                           bool mayReplace, std::string& whyNot)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        whyNot = std::strerror(EINVAL);
        return NewFileResult::Failed;
    }
    const std::string base = folder.empty() ? std::string(".") : folder;
    const std::string target = base + "/" + name;
    // No check for an existing file first: only the rename itself can tell
    // without a moment in which one may appear.
    std::string temporary = base + "/.velmora-unpack-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        whyNot = std::strerror(errno);
        return NewFileResult::Failed;
    }
    bool done = fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done) {
        if (mayReplace ? rename(temporary.c_str(), target.c_str()) == 0 : RenameNoReplace(temporary, target))
            return NewFileResult::Written;
        error = errno;
    }
    unlink(temporary.c_str());
    if (error == EEXIST && !mayReplace)
        return NewFileResult::Exists;
    whyNot = std::strerror(error);
    return NewFileResult::Failed;
}
