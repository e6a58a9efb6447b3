// Any bytes as a subtitle archive: listed, then every subtitle it offers
// unpacked into a fresh temporary folder. Nothing may land anywhere but
// directly in that folder, and only under the names planned for it.
#include "FuzzTarget.h"

#include "subtitles/SubtitleUnpack.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdlib.h>

namespace fs = std::filesystem;

VELMORA_FUZZ_TARGET(subtitle_archive)
{
    std::string scratch = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(scratch.data()) != nullptr);
    const std::string archive = scratch + "/archive";
    const std::string target = scratch + "/target";
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directory(target);

    // Small limits keep each run short; the checks are the same.
    UnpackLimits limits;
    limits.entry = 1 << 20;
    limits.total = 4 << 20;
    limits.entries = 1000;
    const ArchiveListing listing = ListArchive(archive, limits);
    const std::vector<UnpackItem> items = PlanUnpack(SubtitleEntries(listing), target);
    const UnpackReport report = UnpackSubtitles(archive, items, false, limits);
    FUZZ_CHECK(report.files.size() == items.size());

    std::set<std::string> planned;
    for (const UnpackItem& item : items)
        if (!item.fileName.empty())
            planned.insert(item.fileName);
    for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
        FUZZ_CHECK(entry.is_regular_file() && !entry.is_symlink());
        FUZZ_CHECK(planned.count(entry.path().filename().string()) == 1);
    }
    size_t inScratch = 0;
    for (auto it = fs::directory_iterator(scratch); it != fs::directory_iterator(); ++it)
        ++inScratch;
    FUZZ_CHECK(inScratch == 2);  // the archive and the target folder, nothing else
    fs::remove_all(scratch);
    return 0;
}
