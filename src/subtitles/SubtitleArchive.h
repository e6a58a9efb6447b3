// A subtitle archive as the program reads it: its entries, which of them are
// subtitles, which it refuses to write and why; the faults that end a reading.
// RAR 4, RAR 5, ZIP, 7z and tar (compressed or not) are read, with libarchive.
#pragma once

#include "subtitles/SubtitleNames.h"

#include <cstdint>
#include <string>
#include <vector>

// Why an entry is never written.
enum class EntryRefusal {
    None,
    AbsolutePath,  // "/etc/x.srt", "\x.srt", "C:x.srt"
    ParentStep,    // a ".." piece in its path
    Link,          // a symbolic or a hard link
    Device,        // a device, a pipe or a socket
    Encrypted,     // needs a password
    TooLarge,      // says it holds more than UnpackLimits::entry bytes
    NoName,        // a name that leaves no file name once made safe
};

struct ArchiveEntry {
    int index = 0;          // the entry's place in the archive, from 0, every header counted
    std::string name;       // its path in the archive as stored, in UTF-8 (any character: show it as plain text)
    int64_t size = -1;      // the size it says it has; -1 when it does not say
    bool folder = false;    // a folder entry (never a subtitle)
    bool subtitle = false;  // a file whose name is a subtitle's (IsSubtitleName)
    SubtitleLanguage language = SubtitleLanguage::Unknown;  // LanguageOfName of its path
    EntryRefusal refusal = EntryRefusal::None;
    std::string fileName;  // its safe file name (the path's pieces joined by "_"); empty when refused
};

// What ended a listing or an extraction early.
enum class ArchiveFault {
    None,
    CannotOpen,      // the archive file cannot be read (`detail`: the system's reason)
    NotAnArchive,    // no kind the program reads
    Damaged,         // reading stopped at `entry` (its name, or the one before when no header was read)
    TooManyEntries,  // more entries than UnpackLimits::entries
    EntryTooLarge,   // `entry` came out larger than UnpackLimits::entry: a bomb
    TotalTooLarge,   // over UnpackLimits::total bytes came out, or the entries say 4 times that: a bomb
    RatioTooHigh,    // more than UnpackLimits::ratio bytes out per byte in: a bomb
    Changed,         // the archive no longer holds the listed entry `entry`
    Cancelled,       // the caller's run was cancelled
};

// What one reading of an archive may produce before it counts as a bomb.
struct UnpackLimits {
    int64_t entry = int64_t(64) << 20;   // bytes out of one entry
    int64_t total = int64_t(256) << 20;  // bytes out in all
    int64_t ratio = 200;                 // bytes out per byte of the archive read
    // The ratio counts once this much came out: a few small subtitles may pack tighter.
    int64_t ratioFloor = int64_t(1) << 20;
    int entries = 100000;  // entries listed
};

struct ArchiveProblem {
    ArchiveFault fault = ArchiveFault::None;
    std::string entry;   // the entry's name (UTF-8) the fault concerns, when there is one
    std::string detail;  // libarchive's or the system's words, for the curious

    bool failed() const { return fault != ArchiveFault::None; }
};

struct ArchiveListing {
    std::vector<ArchiveEntry> entries;  // in archive order; what was read before a fault
    ArchiveProblem problem;
};

// Reads the entries of the archive at `path` (a system path, bytes as they
// are). Cancelled through the calling thread's FetchCancelScope. Any thread;
// blocks on the disk; never writes.
ArchiveListing ListArchive(const std::string& path, const UnpackLimits& limits = {});

// The entries worth offering: the subtitles, refused ones included (they
// show why they are not written).
std::vector<ArchiveEntry> SubtitleEntries(const ArchiveListing& listing);
