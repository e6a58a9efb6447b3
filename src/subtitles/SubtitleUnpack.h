// Unpacking the chosen subtitles of an archive: where each one goes (beside
// the archive under its own name, or beside a video under the video's name),
// then the extraction itself, each file written whole or not at all, never
// outside its folder, never over a file the caller did not agree to replace.
#pragma once

#include "subtitles/SubtitleArchive.h"

#include <string>
#include <vector>

struct UnpackItem {
    ArchiveEntry entry;       // as ListArchive gave it
    std::string folder;       // the folder it goes into (a system path)
    std::string fileName;     // its name there: a bare, safe file name
    bool mayReplace = false;  // the caller agreed to replace a file of that name
};

// The chosen entries beside each other in `folder` under their own safe
// names (ArchiveEntry::fileName). Names that two entries would share get
// "-2", "-3"… before the extension. Pure.
// The folder a file path lies in: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path);

std::vector<UnpackItem> PlanUnpack(const std::vector<ArchiveEntry>& chosen, const std::string& folder);

// The chosen entries in the folder of `videoPath`, each named after the video
// (NameAfterVideo) with its language and extension; shared names get "-2",
// "-3"… before the extension, so a .idx and its .sub keep one name. Pure.
std::vector<UnpackItem> PlanUnpackForVideo(const std::vector<ArchiveEntry>& chosen, const std::string& videoPath);

// True when something of the item's name is in its folder already (a file, a
// folder, a link). Blocks on the disk.
bool UnpackTargetExists(const UnpackItem& item);

enum class UnpackOutcome {
    Written,      // written whole; `path` names it
    Exists,       // not written: a file of that name is there and may not be replaced
    Refused,      // not written: the entry is refused (`refusal` says why)
    WriteFailed,  // not written: the disk refused (`detail`: the system's reason)
    NotReached,   // not written: the extraction stopped before it (UnpackReport::problem)
};

struct UnpackedFile {
    std::string entryName;  // the entry's path in the archive (UTF-8, as stored)
    std::string path;       // folder + "/" + file name
    UnpackOutcome outcome = UnpackOutcome::NotReached;
    EntryRefusal refusal = EntryRefusal::None;
    std::string encoding;    // the encoding read (SubtitleToUtf8); empty when unsure or not a text subtitle
    bool converted = false;  // written as UTF-8 from `encoding`
    std::string detail;
};

struct UnpackReport {
    std::vector<UnpackedFile> files;  // one per item, in the items' order
    ArchiveProblem problem;           // what stopped the extraction early; files after it are NotReached

    int written() const;
};

// Reads the archive at `archivePath` once and writes every item that is not
// refused. Text subtitles become UTF-8 (SubtitleToUtf8) unless
// `keepEncoding`. A bomb, a damaged entry or a cancelled run (the thread's
// FetchCancelScope) stops it: the file being read is not written, those
// written before stay. Any thread; blocks on the disk.
UnpackReport UnpackSubtitles(const std::string& archivePath, const std::vector<UnpackItem>& items,
                             bool keepEncoding = false, const UnpackLimits& limits = {});
