/*
 * Builds archive fixtures for tests and manages throwaway folders. WriteArchive drives
 * libarchive's writer under a thread locale chosen from the entry names. StoredRar4 and StoredRar5
 * assemble uncompressed RAR archives byte by byte from the little-endian and varint helpers,
 * wrapping each header through Rar4Block or Rar5Header so its checksum covers exactly the bytes
 * that follow it. WriteBytes and ReadBytes move whole byte strings to and from disk. ScratchFolder
 * makes a unique temporary folder, lists its tree sorted, and deletes it when destroyed.
 */
#include "support/ArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Table-driven reflected CRC-32. The register starts all ones, and each input byte XORed with the
// register's low byte picks a table entry that is folded back in. The result is inverted at the
// end. RAR 5 headers use the whole value, RAR 4 headers only its low 16 bits.
uint32_t Crc32(const std::string& bytes)
{
    // Built once, on the first call; a function-local static is initialised thread-safely.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, low byte first: Put16(out, 0x1234) appends 0x34 then 0x12. Any bits above the low
// 16 are dropped.
void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    // Low half first, which gives the 4-byte little-endian form.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Seven bits per byte, least significant group first, with the high bit set on every byte but the
// last. 300 becomes 0xAC 0x02. 0 still yields one 0x00 byte because the do loop runs once.
void PutVint(std::string& out, uint64_t v)
{
    do {
        const auto low = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        out += static_cast<char>(v ? (low | 0x80) : low);
    } while (v);
}

// A RAR 4 block: CRC16 (the low half of the CRC32 of what follows), then `body`
// that starts with the type byte.
std::string Rar4Block(const std::string& body)
{
    std::string block;
    // The checksum is taken over the body alone, so it is computed before the two CRC bytes are
    // put in front.
    Put16(block, Crc32(body) & 0xFFFF);
    return block + body;
}

// A RAR 5 header: CRC32, size, then `body` (type, flags, …).
std::string Rar5Header(const std::string& body)
{
    // The size varint counts only the body, not itself or the CRC, but the CRC covers both the
    // size varint and the body.
    std::string sized;
    PutVint(sized, body.size());
    sized += body;
    std::string header;
    Put32(header, Crc32(sized));
    return header + sized;
}

// Checks only byte patterns: the top bits of the lead byte give the sequence length, every
// following byte must be 10xxxxxx, and a sequence running past the end fails. Empty text counts as
// UTF-8.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // For example, lead 0xE4 gives 0xE4 >> 4 == 14, so 3 bytes; a stray continuation byte such
        // as 0x80 matches no case and gives 0.
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

// Configures format, filter, options and passphrase before opening the file, then writes each
// entry's header and data, then closes. Throws std::runtime_error if the options, the open or a
// header fails.
void WriteArchive(const std::string& path, const std::string& format, const std::vector<FixtureEntry>& entries,
                  const std::string& options, const std::string& passphrase, bool gzip)
{
    // Unicode names go in as UTF-8 whatever the test's locale; other bytes
    // under "C", so that no format marks them as UTF-8.
    const bool unicode =
        std::all_of(entries.begin(), entries.end(), [](const FixtureEntry& e) { return IsUtf8(e.name); });
    // uselocale affects only this thread and is restored after the writer is freed; libarchive
    // converts names by the current locale's character set.
    const locale_t utf8 = newlocale(LC_ALL_MASK, unicode ? "C.UTF-8" : "C", nullptr);
    const locale_t previous = uselocale(utf8);
    archive* writer = archive_write_new();
    archive_write_set_format_by_name(writer, format.c_str());
    if (gzip)
        archive_write_add_filter_gzip(writer);
    // An empty options string skips the call entirely; any non-OK result rejects the whole set.
    if (!options.empty() && archive_write_set_options(writer, options.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer));
    if (!passphrase.empty())
        archive_write_set_passphrase(writer, passphrase.c_str());
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer));
    for (const FixtureEntry& e : entries) {
        // A fresh entry per fixture, freed once its header and data are written.
        archive_entry* entry = archive_entry_new();
        // Names in UTF-8 are stored as Unicode where the format can; other bytes as they are.
        if (archive_entry_update_pathname_utf8(entry, e.name.c_str()) == 0)
            archive_entry_copy_pathname(entry, e.name.c_str());
        // A fixed modification time rather than the current one, so the same entries produce the
        // same timestamps.
        archive_entry_set_mtime(entry, 1577836800, 0);
        switch (e.kind) {
        case FixtureEntry::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
            break;
        case FixtureEntry::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case FixtureEntry::Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_copy_symlink(entry, e.target.c_str());
            break;
        // A hard link is a regular-file entry with a link target and no size, so no data is
        // written for it.
        case FixtureEntry::Kind::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_copy_hardlink(entry, e.target.c_str());
            break;
        case FixtureEntry::Kind::Device:
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_rdev(entry, makedev(1, 3));
            break;
        case FixtureEntry::Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            archive_entry_set_perm(entry, 0644);
            break;
        }
        // Only results below ARCHIVE_WARN throw; an entry whose header draws a warning is still
        // written.
        if (archive_write_header(writer, entry) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(writer));
        // Empty files write no data, since their header already states size zero.
        if (e.kind == FixtureEntry::Kind::File && !e.bytes.empty())
            archive_write_data(writer, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    // Close flushes and finishes the archive; its result is not checked.
    archive_write_close(writer);
    archive_write_free(writer);
    uselocale(previous);
    freelocale(utf8);
}

// Marker, main header, one file header per entry followed directly by its raw bytes, then an end
// block. Every kind other than Folder is written as a plain file with its bytes.
std::string StoredRar4(const std::vector<FixtureEntry>& entries)
{
    // The explicit length of 7 keeps the trailing zero byte of the signature.
    std::string out("Rar!\x1A\x07\x00", 7);
    std::string main;
    main += '\x73';
    Put16(main, 0);   // flags
    // 13 is the whole block: 2 CRC, 1 type, 2 flags, 2 size, then the 2 and 4 zero bytes below.
    Put16(main, 13);  // header size
    Put16(main, 0);
    Put32(main, 0);
    out += Rar4Block(main);
    for (const FixtureEntry& e : entries) {
        const bool folder = e.kind == FixtureEntry::Kind::Folder;
        std::string file;
        file += '\x74';
        Put16(file, 0x8000 | (folder ? 0xE0 : 0));  // data follows; a folder's window bits
        // The fixed fields come to 32 bytes (2 CRC, 1 type, 2 flags, 2 size, 4+4 sizes, 1 host, 4
        // CRC, 4 time, 1 version, 1 method, 2 name length, 4 attributes). With the name appended,
        // "a.txt" gives 37.
        Put16(file, static_cast<uint32_t>(32 + e.name.size()));
        Put32(file, static_cast<uint32_t>(e.bytes.size()));  // packed size
        Put32(file, static_cast<uint32_t>(e.bytes.size()));  // unpacked size
        file += '\x02';                                      // made on Windows
        Put32(file, Crc32(e.bytes));
        Put32(file, 0x50210000);  // 2020-01-01 00:00 as a DOS time
        file += '\x14';           // needs version 2.0 to unpack
        file += '\x30';           // stored
        Put16(file, static_cast<uint32_t>(e.name.size()));
        // DOS attributes: 0x10 marks a directory, 0x20 a plain file.
        Put32(file, folder ? 0x10 : 0x20);
        file += e.name;
        // Packed and unpacked sizes are equal because the data follows the header uncompressed.
        out += Rar4Block(file) + e.bytes;
    }
    std::string end;
    end += '\x7B';
    // Size 7 covers the CRC, type, flags and size fields of this block.
    Put16(end, 0x4000);
    Put16(end, 7);
    return out + Rar4Block(end);
}

// 8-byte signature, main header, one file header plus data area per entry, then an end header.
// Every field after the CRC is a varint apart from the data CRC32 and the name bytes.
std::string StoredRar5(const std::vector<FixtureEntry>& entries)
{
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    PutVint(main, 1);  // main archive header
    PutVint(main, 0);  // header flags
    PutVint(main, 0);  // archive flags
    out += Rar5Header(main);
    for (const FixtureEntry& e : entries) {
        const bool folder = e.kind == FixtureEntry::Kind::Folder;
        std::string file;
        PutVint(file, 2);    // file header
        PutVint(file, 0x2);  // a data area follows, empty for a folder
        // Data area size: zero for a folder.
        PutVint(file, folder ? 0 : e.bytes.size());
        PutVint(file, folder ? 0x1 : 0x4);  // a folder; or: the data's CRC32 is given
        PutVint(file, e.bytes.size());      // unpacked size
        // DOS attributes, as in the RAR 4 writer.
        PutVint(file, folder ? 0x10 : 0x20);
        // The CRC field exists only when file flag 0x4 is set. Writing it for a folder, whose
        // flags are 0x1, would shift every later field.
        if (!folder)
            Put32(file, Crc32(e.bytes));
        PutVint(file, 0);  // version 0, stored, smallest dictionary
        PutVint(file, 0);  // made on Windows
        // The name is its length varint then the raw bytes, with no terminator.
        PutVint(file, e.name.size());
        file += e.name;
        out += Rar5Header(file) + (folder ? std::string() : e.bytes);
    }
    std::string end;
    PutVint(end, 5);  // end of archive
    // Header flags and end-of-archive flags, both zero.
    PutVint(end, 0);
    PutVint(end, 0);
    return out + Rar5Header(end);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Truncates any existing file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads every byte; a missing file gives an empty string because the stream starts failed.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp fills in the trailing XXXXXX in place and creates the folder, which is why it gets
    // the string's writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::contents() const
{
    std::vector<std::string> paths;
    // Lists folders as well as files, in no set order, hence the sort; a file a/b.srt appears as
    // "a" and "a/b.srt".
    for (auto it = std::filesystem::recursive_directory_iterator(path_);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        paths.push_back(std::filesystem::relative(it->path(), path_).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}
