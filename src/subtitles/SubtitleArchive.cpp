#include "subtitles/SubtitleArchive.h"

#include "subtitles/ArchiveReader.h"

ArchiveListing ListArchive(const std::string& path, const UnpackLimits& limits)
{
    ArchiveListing listing;
    ArchiveReader reader(path, limits);
    ArchiveEntry entry;
    while (reader.next(entry, listing.problem))
        listing.entries.push_back(entry);
    return listing;
}

std::vector<ArchiveEntry> SubtitleEntries(const ArchiveListing& listing)
{
    std::vector<ArchiveEntry> subtitles;
    for (const ArchiveEntry& entry : listing.entries)
        if (entry.subtitle)
            subtitles.push_back(entry);
    return subtitles;
}
