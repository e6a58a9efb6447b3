#include "subtitles/SubtitleUnpack.h"

#include "subtitles/ArchiveReader.h"
#include "subtitles/NewFile.h"
#include "subtitles/SubtitleEncoding.h"

#include <map>
#include <set>
#include <sys/stat.h>

namespace {

// `name` with "-n" before its extension.
std::string Numbered(const std::string& name, int n)
{
    const size_t dot = name.rfind('.');
    const std::string suffix = "-" + std::to_string(n);
    return dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}

void MakeNamesUnique(std::vector<UnpackItem>& items)
{
    std::set<std::string> taken;
    for (UnpackItem& item : items) {
        if (item.fileName.empty())
            continue;
        std::string name = item.fileName;
        for (int n = 2; taken.count(name); ++n)
            name = Numbered(item.fileName, n);
        taken.insert(name);
        item.fileName = name;
    }
}

}  // namespace

std::string FolderOf(const std::string& path)
{
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

int UnpackReport::written() const
{
    int count = 0;
    for (const UnpackedFile& file : files)
        count += file.outcome == UnpackOutcome::Written;
    return count;
}

std::vector<UnpackItem> PlanUnpack(const std::vector<ArchiveEntry>& chosen, const std::string& folder)
{
    std::vector<UnpackItem> items;
    for (const ArchiveEntry& entry : chosen)
        items.push_back({entry, folder, entry.fileName, false});
    MakeNamesUnique(items);
    return items;
}

std::vector<UnpackItem> PlanUnpackForVideo(const std::vector<ArchiveEntry>& chosen, const std::string& videoPath)
{
    const std::string folder = FolderOf(videoPath);
    const std::string video = videoPath.substr(videoPath.rfind('/') + 1);
    std::vector<UnpackItem> items;
    for (const ArchiveEntry& entry : chosen) {
        const std::string name = entry.refusal == EntryRefusal::None
                                     ? NameAfterVideo(video, entry.language, SubtitleExtension(entry.name))
                                     : std::string();
        items.push_back({entry, folder, name, false});
    }
    // A .idx and its .sub differ in their extension only, so they keep one name.
    MakeNamesUnique(items);
    return items;
}

bool UnpackTargetExists(const UnpackItem& item)
{
    struct stat existing {};
    return !item.fileName.empty() && lstat((item.folder + "/" + item.fileName).c_str(), &existing) == 0;
}

UnpackReport UnpackSubtitles(const std::string& archivePath, const std::vector<UnpackItem>& items, bool keepEncoding,
                             const UnpackLimits& limits)
{
    UnpackReport report;
    std::map<int, size_t> wanted;  // entry index -> item
    for (size_t i = 0; i < items.size(); ++i) {
        const UnpackItem& item = items[i];
        UnpackedFile file;
        file.entryName = item.entry.name;
        file.path = item.fileName.empty() ? std::string() : item.folder + "/" + item.fileName;
        file.refusal = item.entry.refusal != EntryRefusal::None ? item.entry.refusal
                       : item.fileName.empty()                  ? EntryRefusal::NoName
                                                                : EntryRefusal::None;
        if (file.refusal != EntryRefusal::None)
            file.outcome = UnpackOutcome::Refused;
        else
            wanted.emplace(item.entry.index, i);
        report.files.push_back(file);
    }
    if (wanted.empty())
        return report;

    ArchiveReader reader(archivePath, limits);
    ArchiveEntry entry;
    std::string bytes;
    while (!wanted.empty() && reader.next(entry, report.problem)) {
        const auto found = wanted.find(entry.index);
        if (found == wanted.end())
            continue;
        const UnpackItem& item = items[found->second];
        UnpackedFile& file = report.files[found->second];
        wanted.erase(found);
        // The archive is read anew: what it says now is what counts.
        if (entry.name != item.entry.name) {
            report.problem = {ArchiveFault::Changed, item.entry.name, {}};
            break;
        }
        if (entry.refusal != EntryRefusal::None) {
            file.outcome = UnpackOutcome::Refused;
            file.refusal = entry.refusal;
            continue;
        }
        if (!reader.read(entry, bytes, report.problem))
            break;
        if (IsTextSubtitleName(entry.name) && !IsPictureSub(bytes)) {
            SubtitleText text = SubtitleToUtf8(bytes);
            file.encoding = text.encoding;
            if (!keepEncoding && text.converted) {
                bytes = std::move(text.bytes);
                file.converted = true;
            }
        }
        switch (WriteNewFile(item.folder, item.fileName, bytes, item.mayReplace, file.detail)) {
        case NewFileResult::Written: file.outcome = UnpackOutcome::Written; break;
        case NewFileResult::Exists: file.outcome = UnpackOutcome::Exists; break;
        case NewFileResult::Failed: file.outcome = UnpackOutcome::WriteFailed; break;
        }
    }
    // Listed entries the archive no longer holds.
    if (!report.problem.failed() && !wanted.empty())
        report.problem = {ArchiveFault::Changed, items[wanted.begin()->second].entry.name, {}};
    return report;
}
