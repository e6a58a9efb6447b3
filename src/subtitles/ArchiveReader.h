// One pass over an archive with libarchive, for the listing and the
// extraction: each header read as an ArchiveEntry (its name decoded, its
// refusal decided), the current entry's data read under the bomb limits.
// Made, used and destroyed on one thread: while it lives, that thread reads
// names in a UTF-8 locale, whatever the process's locale.
#pragma once

#include "subtitles/SubtitleArchive.h"

#include <memory>

class ArchiveReader {
public:
    ArchiveReader(const std::string& path, const UnpackLimits& limits);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next header as `entry`: true while there is one. False at the end
    // of the archive (`problem` untouched) or on a fault (`problem` says it).
    // Passing an entry may mean unpacking it (7z and solid RAR cannot skip):
    // once the entries passed say they hold more than four times the total
    // limit, the reading stops with TotalTooLarge rather than spend that work.
    bool next(ArchiveEntry& entry, ArchiveProblem& problem);

    // The current entry's bytes. Stops with a bomb fault when the entry goes
    // past its limit, everything read so far past the total, or, once the
    // ratio floor came out, the bytes out per byte of the archive read past
    // the ratio; with Damaged when the data does not read, with
    // Cancelled when the thread's run is cancelled.
    bool read(const ArchiveEntry& entry, std::string& bytes, ArchiveProblem& problem);

private:
    struct Handle;
    struct Utf8Locale;
    std::unique_ptr<Utf8Locale> locale_;
    std::unique_ptr<Handle> handle_;
    UnpackLimits limits_;
    ArchiveProblem openProblem_;
    int index_ = -1;
    int64_t totalOut_ = 0;
    int64_t declared_ = 0;  // the sizes the entries passed so far say they have
    std::string lastName_;
};

// The refusal of a path as an archive stores it (absolute, or with a ".."
// piece), without regard to the entry's kind. Pure.
EntryRefusal PathRefusal(const std::string& path);

// The safe file name of an entry's path: its pieces joined by "_", made safe
// as a downloaded name (SafeUtf8FileName). Pure.
std::string EntryFileName(const std::string& path);
