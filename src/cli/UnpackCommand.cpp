// velmora-cli unpack: the subtitles of an archive written beside it, into
// -d DIR, or beside a video under its name; and the same after subtitle
// --unpack has saved an archive.
#include "cli/CliCommands.h"

#include "cli/Cli.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "subtitles/SubtitleUnpack.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

// Puts bytes (a path as the user gave it, any encoding) where %1 stands in a
// translated message, and escapes the whole for the terminal.
std::string Message(const QString& text, const std::string& first, const std::string& second = {})
{
    // Fills the first %1 and then the first %2 by plain byte replacement instead of QString::arg,
    // so a path that is not valid UTF-8 keeps its bytes. For example, "cannot read %1: %2" with
    // "a.rar" and "denied" gives "cannot read a.rar: denied" before escaping. A missing marker
    // leaves the text as it is.
    std::string message = text.toStdString();
    for (const std::string* value : {&first, &second}) {
        const size_t at = message.find(value == &first ? "%1" : "%2");
        if (at != std::string::npos)
            message.replace(at, 2, *value);
    }
    return TsvEscape(message);
}

QString RefusalWords(EntryRefusal refusal)
{
    // Each refusal maps to the reason printed after "not written: NAME:"; None gives an empty
    // string.
    switch (refusal) {
    case EntryRefusal::AbsolutePath: return CliText::tr("its path is absolute");
    case EntryRefusal::ParentStep: return CliText::tr("its path leads out of the folder (..)");
    case EntryRefusal::Link: return CliText::tr("it is a link");
    case EntryRefusal::Device: return CliText::tr("it is a device, a pipe or a socket");
    case EntryRefusal::Encrypted: return CliText::tr("it is encrypted (it needs a password)");
    case EntryRefusal::TooLarge: return CliText::tr("it is larger than 64 MiB");
    case EntryRefusal::NoName: return CliText::tr("its name leaves no file name");
    case EntryRefusal::None: break;
    }
    return {};
}

std::string ProblemText(const ArchiveProblem& problem, const std::string& archive)
{
    // Faults concerning the whole archive name the archive, and faults concerning one entry name
    // that entry. Cancelled and None give an empty string.
    switch (problem.fault) {
    case ArchiveFault::CannotOpen: return Message(CliText::tr("cannot read %1: %2"), archive, problem.detail);
    case ArchiveFault::NotAnArchive:
        return Message(CliText::tr("%1 is no archive velmora-cli reads (RAR, ZIP, 7z, tar)"), archive);
    case ArchiveFault::Damaged:
        // Damage tied to a known entry names that entry; otherwise the message names the archive.
        return problem.entry.empty() ? Message(CliText::tr("the archive %1 is damaged"), archive)
                                     : Message(CliText::tr("the archive is damaged at %1"), problem.entry);
    case ArchiveFault::TooManyEntries: return Message(CliText::tr("the archive %1 holds too many entries"), archive);
    case ArchiveFault::EntryTooLarge:
        return Message(CliText::tr("stopped at %1: it unpacks to more than 64 MiB (an archive bomb)"), problem.entry);
    case ArchiveFault::TotalTooLarge:
        return Message(CliText::tr("stopped at %1: the archive unpacks to more than 256 MiB (an archive bomb)"),
                       problem.entry);
    case ArchiveFault::RatioTooHigh:
        return Message(CliText::tr("stopped at %1: it unpacks to over 200 times its packed size (an archive bomb)"),
                       problem.entry);
    case ArchiveFault::Changed: return Message(CliText::tr("the archive %1 changed while it was read"), archive);
    case ArchiveFault::Cancelled:
    case ArchiveFault::None: break;
    }
    return {};
}

}  // namespace

// Lists the archive, keeps its subtitle entries, plans where each one goes, unpacks them and
// reports the result. Written files go in a table on the output, and every other outcome goes to
// the error stream. The return is kCliFound only when every file in the report was written, so an
// existing or refused file makes it kCliFileError.
int CliUnpack(CliContext& c, const std::string& archive)
{
    c.showProgress(CliText::tr("Unpacking the subtitles…"));
    const ArchiveListing listing = ListArchive(archive);
    const std::vector<ArchiveEntry> subtitles = SubtitleEntries(listing);
    // A listing fault stops the command only when no subtitle was found; subtitles listed before
    // the fault are still unpacked.
    if (listing.problem.failed() && subtitles.empty()) {
        c.error() << ProblemText(listing.problem, archive) << '\n';
        return kCliFileError;
    }
    if (subtitles.empty()) {
        c.error() << Message(CliText::tr("no subtitle in %1"), archive) << '\n';
        return kCliNothingFound;
    }
    std::vector<UnpackItem> items;
    // With --video, names follow the video. Otherwise files go into -d DIR, or else into the
    // archive's own folder.
    if (!c.video.empty()) {
        items = PlanUnpackForVideo(subtitles, c.video);
    } else {
        const std::string folder = c.unpackFolder.empty() ? FolderOf(archive) : c.unpackFolder;
        // A folder that cannot be created is not reported here. The writes into it then fail and
        // appear as WriteFailed entries.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        items = PlanUnpack(subtitles, folder);
    }
    // A converted file is listed below as UTF-8; any other file is listed under the encoding the
    // unpacker reported.
    const UnpackReport report = UnpackSubtitles(archive, items, c.keepEncoding);

    CliTable table(c.out, c.json, {"file", "entry", "language", "encoding"}, c.progress);
    for (const UnpackedFile& file : report.files) {
        if (file.outcome != UnpackOutcome::Written)
            continue;
        const std::string encoding = file.converted ? "UTF-8" : file.encoding;
        // The file's index in report.files selects the plan item that supplies its language, so
        // report.files is read as lining up one-to-one with items.
        const size_t at = &file - report.files.data();
        table.cellRow({CliCell::utf8Text(file.path), CliCell::utf8Text(file.entryName),
                       CliCell::utf8Text(LanguageTag(items[at].entry.language)), CliCell::utf8Text(encoding)});
    }
    table.finish();
    // Reasons for unwritten files go to the error stream after the table, so the table holds only
    // written files.
    for (const UnpackedFile& file : report.files) {
        switch (file.outcome) {
        case UnpackOutcome::Refused:
            c.error() << Message(CliText::tr("not written: %1: %2"), file.entryName,
                                 RefusalWords(file.refusal).toStdString())
                      << '\n';
            break;
        case UnpackOutcome::Exists:
            c.error() << Message(CliText::tr("not written: %1 exists (nothing is replaced)"), file.path) << '\n';
            break;
        case UnpackOutcome::WriteFailed:
            c.error() << Message(CliText::tr("cannot write %1: %2"), file.path, file.detail) << '\n';
            break;
        case UnpackOutcome::Written:
        case UnpackOutcome::NotReached: break;
        }
    }
    // Only one archive problem is printed: the unpacking one if there is one, else the listing
    // one.
    if (report.problem.failed())
        c.error() << ProblemText(report.problem, archive) << '\n';
    // A fault past the last subtitle: what was written is whole, but the user should know.
    else if (listing.problem.failed())
        c.error() << ProblemText(listing.problem, archive) << '\n';
    // written() is compared with the count of every file in the report, including refused and
    // existing ones.
    return report.written() == static_cast<int>(report.files.size()) ? kCliFound : kCliFileError;
}

int UnpackCommand(CliContext& c, const QStringList& args)
{
    // Takes exactly one argument, the archive. -d and --video cannot be given together.
    if (args.size() != 1) {
        c.error() << "unpack: " << CliText::tr("give one ARCHIVE").toStdString() << '\n';
        return kCliUsage;
    }
    if (!c.video.empty() && !c.unpackFolder.empty()) {
        c.error() << "unpack: " << CliText::tr("-d and --video name two places: give one").toStdString() << '\n';
        return kCliUsage;
    }
    // stat follows links, so --video may name a link to a regular file. A missing path, a folder
    // or a device is a usage error before the archive is opened.
    struct stat video {};
    if (!c.video.empty() && (stat(c.video.c_str(), &video) != 0 || !S_ISREG(video.st_mode))) {
        c.error() << "unpack: " << Message(CliText::tr("no such video file: %1"), c.video) << '\n';
        return kCliUsage;
    }
    // The archive path is passed as the argument's own bytes.
    return CliUnpack(c, CliArgumentBytes(args.first()));
}
