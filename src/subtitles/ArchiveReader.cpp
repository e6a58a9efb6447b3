#include "subtitles/ArchiveReader.h"

#include "net/InetFetch.h"
#include "subtitles/Utf8Names.h"
#include "text/Encodings.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <cstring>

// libarchive turns the names it has in Unicode (7z, RAR 5, ZIP's UTF-8 flag)
// into the thread's locale; under "C" that fails for every non-ASCII name.
struct ArchiveReader::Utf8Locale {
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    locale_t previous = utf8 ? uselocale(utf8) : nullptr;
    ~Utf8Locale()
    {
        if (!utf8)
            return;
        uselocale(previous);
        freelocale(utf8);
    }
};

struct ArchiveReader::Handle {
    archive* reader = nullptr;
    ~Handle()
    {
        if (reader)
            archive_read_free(reader);
    }
};

namespace {

bool Cancelled()
{
    const auto token = FetchCancelScope::current();
    return token && token->cancelled();
}

std::string Words(archive* reader)
{
    const char* words = archive_error_string(reader);
    return words ? words : "";
}

// The entry's path in UTF-8, whatever the archive stored: UTF-8 or UTF-16
// names as they are, names in no stated encoding read as UTF-8 or GB18030.
std::string EntryName(archive_entry* entry)
{
    if (const char* raw = archive_entry_pathname(entry))
        return NameBytesToUtf8(raw);
    if (const char* utf8 = archive_entry_pathname_utf8(entry); utf8 && IsUtf8(utf8))
        return utf8;
    if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
        std::string out;
        for (; *wide; ++wide)
            AppendUtf8(out, static_cast<uint32_t>(*wide));
        return out;
    }
    return {};
}

}  // namespace

EntryRefusal PathRefusal(const std::string& path)
{
    if (path.empty())
        return EntryRefusal::NoName;
    if (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'))
        return EntryRefusal::AbsolutePath;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return EntryRefusal::ParentStep;
        start = end + 1;
    }
    return EntryRefusal::None;
}

std::string EntryFileName(const std::string& path)
{
    std::string joined;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        const std::string piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".")
            joined += (joined.empty() ? "" : "_") + piece;
        start = end + 1;
    }
    const std::string extension = SubtitleExtension(joined);
    if (extension.empty())
        return {};
    return SafeUtf8FileName(joined, extension);
}

ArchiveReader::ArchiveReader(const std::string& path, const UnpackLimits& limits)
    : locale_(std::make_unique<Utf8Locale>()), handle_(std::make_unique<Handle>()), limits_(limits)
{
    handle_->reader = archive_read_new();
    archive* reader = handle_->reader;
    if (!reader) {
        openProblem_ = {ArchiveFault::CannotOpen, {}, std::strerror(ENOMEM)};
        return;
    }
    archive_read_support_filter_all(reader);
    archive_read_support_format_zip(reader);
    archive_read_support_format_7zip(reader);
    archive_read_support_format_rar(reader);
    archive_read_support_format_rar5(reader);
    archive_read_support_format_tar(reader);
    archive_read_support_format_gnutar(reader);
    if (archive_read_open_filename(reader, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        const int error = archive_errno(reader);
        // libarchive names no errno when the file opened but is no kind it reads.
        const bool unreadable = error == ENOENT || error == EACCES || error == EISDIR || error == ENOTDIR ||
                                error == ELOOP || error == EIO || error == ENAMETOOLONG;
        openProblem_ = {unreadable ? ArchiveFault::CannotOpen : ArchiveFault::NotAnArchive,
                        {},
                        unreadable ? std::strerror(error) : Words(reader)};
    }
}

// The archive goes before the locale it was read in.
ArchiveReader::~ArchiveReader()
{
    handle_.reset();
    locale_.reset();
}

bool ArchiveReader::next(ArchiveEntry& entry, ArchiveProblem& problem)
{
    if (openProblem_.failed()) {
        problem = openProblem_;
        return false;
    }
    if (Cancelled()) {
        problem = {ArchiveFault::Cancelled, {}, {}};
        return false;
    }
    archive* reader = handle_->reader;
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(reader, &header);
    if (status == ARCHIVE_EOF)
        return false;
    if (status < ARCHIVE_WARN || !header) {
        // Before any header the file is no archive of a kind the program reads.
        problem = {index_ < 0 && archive_format(reader) == 0 ? ArchiveFault::NotAnArchive : ArchiveFault::Damaged,
                   lastName_, Words(reader)};
        return false;
    }
    if (++index_ >= limits_.entries) {
        problem = {ArchiveFault::TooManyEntries, {}, {}};
        return false;
    }
    entry = ArchiveEntry{};
    entry.index = index_;
    entry.name = EntryName(header);
    lastName_ = entry.name;
    entry.size = archive_entry_size_is_set(header) ? archive_entry_size(header) : -1;
    if (entry.size > 0 && (declared_ += entry.size) > limits_.total * 4) {
        problem = {ArchiveFault::TotalTooLarge, entry.name, {}};
        return false;
    }
    const auto type = archive_entry_filetype(header);
    entry.folder = type == AE_IFDIR;
    entry.subtitle = !entry.folder && IsSubtitleName(entry.name);
    entry.language = LanguageOfName(entry.name);
    entry.refusal = PathRefusal(entry.name);
    if (entry.refusal == EntryRefusal::None && (archive_entry_hardlink(header) || type == AE_IFLNK))
        entry.refusal = EntryRefusal::Link;
    if (entry.refusal == EntryRefusal::None && !entry.folder && type != AE_IFREG)
        entry.refusal = EntryRefusal::Device;
    if (entry.refusal == EntryRefusal::None && archive_entry_is_encrypted(header))
        entry.refusal = EntryRefusal::Encrypted;
    if (entry.refusal == EntryRefusal::None && entry.size > limits_.entry)
        entry.refusal = EntryRefusal::TooLarge;
    if (entry.refusal == EntryRefusal::None && !entry.folder) {
        entry.fileName = EntryFileName(entry.name);
        if (entry.fileName.empty())
            entry.refusal = EntryRefusal::NoName;
    }
    return true;
}

bool ArchiveReader::read(const ArchiveEntry& entry, std::string& bytes, ArchiveProblem& problem)
{
    archive* reader = handle_->reader;
    bytes.clear();
    char block[64 * 1024];
    for (;;) {
        if (Cancelled()) {
            problem = {ArchiveFault::Cancelled, entry.name, {}};
            return false;
        }
        const la_ssize_t got = archive_read_data(reader, block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0) {
            problem = {ArchiveFault::Damaged, entry.name, Words(reader)};
            return false;
        }
        totalOut_ += got;
        if (static_cast<int64_t>(bytes.size()) + got > limits_.entry) {
            problem = {ArchiveFault::EntryTooLarge, entry.name, {}};
            return false;
        }
        if (totalOut_ > limits_.total) {
            problem = {ArchiveFault::TotalTooLarge, entry.name, {}};
            return false;
        }
        const int64_t bytesIn = std::max<int64_t>(1, archive_filter_bytes(reader, -1));
        if (totalOut_ > limits_.ratioFloor && totalOut_ / bytesIn > limits_.ratio) {
            problem = {ArchiveFault::RatioTooHigh, entry.name, {}};
            return false;
        }
        bytes.append(block, static_cast<size_t>(got));
    }
}
